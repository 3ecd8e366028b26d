#pragma once

#include "platform/BoundedJson.h"

#include <juce_core/juce_core.h>
#include <optional>

namespace account
{
// The values the window takes from the profile endpoint's answer.
struct ProfileAnswer
{
    bool isObject = false;
    bool reportsError = false; // "detail" or "error" present

    std::optional<juce::String> fullName;   // "full_name", else "name"
    std::optional<juce::String> email;      // "email"
    std::optional<bool> emailNotifications; // "isEmailNotificationsEnabled"
    std::optional<bool> twoFactorEnabled;   // "two_factor_auth_contact_type" present: on when not empty
    juce::String contactMethod = "email";   // the contact type when two-factor is on
    std::optional<juce::String> phone;      // "phone", read only for the contact type "sms"

    // A profile proves the token: an object with the account's e-mail address and no error report.
    bool isUsableProfile() const;

    static ProfileAnswer parse(const juce::String& answerText);
};

// The switches of the preferences endpoint's answer.
struct PreferencesAnswer
{
    bool isObject = false;
    std::optional<bool> twoFactor;          // "two_factor_auth"
    std::optional<bool> emailCommunication; // "email_communication"

    static PreferencesAnswer fromJson(const juce::var& answer);
    static PreferencesAnswer parse(const juce::String& answerText)
    {
        return fromJson(platform::parseBoundedJson(answerText));
    }
};
} // namespace account
