/*
 * Turns the JSON answers of the profile and preferences endpoints into optional fields, so an
 * absent key stays distinct from one that is present but empty or false. parse reads the text
 * through the bounded JSON parser, stops at anything that is not an object, and reads each key
 * only where hasKey finds it. isUsableProfile then decides from these fields whether the answer
 * proves the token.
 */
#include "account/ProfileAnswer.h"

#include "account/SignInAnswer.h"

namespace account
{
namespace
{
std::optional<bool> flagOf(const juce::var& answer, const juce::Identifier& key)
{
    // An absent key gives nullopt. A present key gives its value cast to bool, whatever type that
    // value has.
    if (!hasKey(answer, key))
        return std::nullopt;
    return (bool) answer.getProperty(key, {});
}
} // namespace

bool ProfileAnswer::isUsableProfile() const
{
    return isObject && !reportsError && email.has_value() && email->isNotEmpty();
}

ProfileAnswer ProfileAnswer::parse(const juce::String& answerText)
{
    const auto answer = platform::parseBoundedJson(answerText);
    ProfileAnswer profile;
    profile.isObject = answer.getDynamicObject() != nullptr; // an array is no object here
    if (!profile.isObject)
        return profile;

    // Presence alone marks an error report, even when the value is empty or null.
    profile.reportsError = hasKey(answer, "detail") || hasKey(answer, "error");

    if (hasKey(answer, "full_name"))
        profile.fullName = textOf(answer, "full_name");
    else if (hasKey(answer, "name"))
        profile.fullName = textOf(answer, "name");

    if (hasKey(answer, "email"))
        profile.email = textOf(answer, "email");

    profile.emailNotifications = flagOf(answer, "isEmailNotificationsEnabled");

    if (hasKey(answer, "two_factor_auth_contact_type"))
    {
        const auto contactType = textOf(answer, "two_factor_auth_contact_type");
        // An empty contact type turns two-factor off and leaves contactMethod at "email". For
        // example, "sms" together with a "phone" key sets both contactMethod and phone.
        profile.twoFactorEnabled = contactType.isNotEmpty();
        if (contactType.isNotEmpty())
        {
            profile.contactMethod = contactType;
            if (contactType.equalsIgnoreCase("sms") && hasKey(answer, "phone"))
                profile.phone = textOf(answer, "phone");
        }
    }

    return profile;
}

PreferencesAnswer PreferencesAnswer::fromJson(const juce::var& answer)
{
    PreferencesAnswer preferences;
    preferences.isObject = answer.getDynamicObject() != nullptr;
    preferences.twoFactor = flagOf(answer, "two_factor_auth");
    preferences.emailCommunication = flagOf(answer, "email_communication");
    return preferences;
}
} // namespace account
