// The signed-in user's profile and preferences, and the Account page steps their answers lead to.
//
// The requests may run on any thread. What they read is applied in two halves: the account fields,
// under accountLock, on the calling thread; the controls in steps posted to the message thread.
#include "ui/MainComponent.h"

#include "account/AccountApi.h"
#include "account/TwoFactorAuthDialog.h"
#include "app/AppState.h"
#include "platform/LoggedText.h"
#include "platform/Redaction.h"

namespace
{
// Every log line in this file goes through platform::logOutsideText.
void log(const juce::String& line)
{
    platform::logOutsideText(line);
}

// Gives the word used in the preference log lines, for example true gives "enabled".
juce::String enabledText(bool enabled)
{
    return enabled ? "enabled" : "disabled";
}

// The token for a fetch, or nothing (with a log line) when nobody is signed in.
std::optional<juce::String> signedInToken(const LoginUtilities& login, const juce::String& what)
{
    // The token is read first, but it is returned only when AppState also reports a signed-in
    // user; a signed-out state or an empty token gives nothing and one log line naming the fetch.
    auto token = login.getToken();
    if (!AppState::getInstance().isLoggedIn() || token.isEmpty())
    {
        log("Cannot fetch " + what + " - not logged in or token empty");
        return std::nullopt;
    }
    return token;
}

// The common checks of both fetches; true when the answer text is there to be read.
bool answerArrived(const account::ApiResponse& response)
{
    // Checks run in a fixed order, refusal, then whether the request ran, then empty text, so each
    // failed answer logs only its first cause.
    if (response.refusal.isNotEmpty())
    {
        log("Request refused: " + response.refusal);
        return false;
    }
    if (!response.ran())
    {
        log("Failed to execute curl command");
        return false;
    }
    if (response.text.isEmpty())
    {
        log("Response file does not exist");
        return false;
    }
    return true;
}
} // namespace

//==============================================================================
// Profile

bool MainComponent::fetchUserProfile()
{
    const auto token = signedInToken(loginUtilities, "user profile");
    // The request is skipped when there is no token, so both a missing token and a failed request
    // end in the same false return with nothing applied.
    const auto profile = token.has_value() ? requestUserProfile(*token) : std::nullopt;
    if (!profile.has_value())
        return false;

    applyUserProfile(*profile);
    return true;
}

std::optional<account::ProfileAnswer> MainComponent::requestUserProfile(const juce::String& token)
{
    try
    {
        log("API Request - Fetch User Profile");
        // One call gives both the raw response, used by the checks and the log, and the parsed
        // answer, used for the result.
        auto [response, profile] = account::AccountApi(apiBaseUrl).fetchProfile(token);
        if (!answerArrived(response))
            return std::nullopt;

        log("Profile response: " + platform::answerForLog(response.text));
        // Two separate rejections: text that is not a JSON object, and an object that parses but
        // holds no usable profile, which is logged as a token that was not accepted.
        if (!profile.isObject)
        {
            log("Invalid JSON response: " + platform::answerForLog(response.text));
            return std::nullopt;
        }
        if (!profile.isUsableProfile())
        {
            log("Profile answer holds no profile - the token is not accepted");
            return std::nullopt;
        }
        return profile;
    }
    catch (const std::exception& e)
    {
        // An exception ends the request the same way as a failed answer, so callers only ever see
        // an empty optional.
        log("Exception in fetchUserProfile: " + juce::String(e.what()));
        return std::nullopt;
    }
}

void MainComponent::applyUserProfile(const account::ProfileAnswer& profile)
{
    {
        // Only fields the answer holds overwrite the stored ones; an absent name or e-mail keeps
        // the previous value.
        const juce::ScopedLock lock(accountLock);

        if (profile.fullName.has_value())
        {
            accountUserName = *profile.fullName;
            log("User full name found: " + accountUserName);
        }
        if (profile.email.has_value())
        {
            accountUserEmail = *profile.email;
            log("User email found: " + accountUserEmail);
        }
    }
    // The two-factor record changes only when the answer states a two-factor setting; the contact
    // method is then always copied, and the phone number only when present.
    if (profile.twoFactorEnabled.has_value())
    {
        signInFlow.updateTwoFactorRecord(
            [&profile](account::TwoFactorRecord& record)
            {
                record.contactMethod = profile.contactMethod;
                if (profile.phone.has_value())
                    record.phoneNumber = *profile.phone;
            });
        if (*profile.twoFactorEnabled)
            log("2FA contact type: " + profile.contactMethod);
        if (profile.phone.has_value())
            log("2FA phone number found: " + *profile.phone);
    }

    // Each posted step captures its value by copy, so it does not depend on the profile answer
    // once this method has returned.
    if (profile.email.has_value())
        postToUi([address = *profile.email](MainComponent& component)
                 { component.onUserProfileFetched(address); });

    if (const auto notifications = profile.emailNotifications)
    {
        log("Email notifications enabled: " + juce::String(*notifications ? "true" : "false"));
        postToUi([state = *notifications](MainComponent& component)
                 { component.onEmailNotificationsStateFetched(state); });
    }

    if (const auto twoFactor = profile.twoFactorEnabled)
    {
        log("2FA enabled: " + juce::String(*twoFactor ? "true" : "false"));
        postToUi(
            [state = *twoFactor](MainComponent& component)
            {
                component.onTwoFactorStateFetched(state);
                // The dialog is checked when the step runs on the message thread, so a dialog
                // opened or closed after the post is handled correctly.
                if (component.twoFactorDialog != nullptr)
                    component.twoFactorDialog->setTwoFactorStatus(state);
            });
    }
}

//==============================================================================
// Preferences

bool MainComponent::fetchUserPreferences()
{
    const auto token = signedInToken(loginUtilities, "user preferences");
    const auto preferences = token.has_value() ? requestUserPreferences(*token) : std::nullopt;
    if (!preferences.has_value())
        return false;

    // Unlike the profile, preferences only set controls, so the whole answer is applied in a
    // single step posted to the message thread.
    postToUi([preferences = *preferences](MainComponent& component)
             { component.applyUserPreferences(preferences); });
    return true;
}

std::optional<account::PreferencesAnswer> MainComponent::requestUserPreferences(const juce::String& token)
{
    try
    {
        log("API Request - Fetch User Preferences");
        auto [response, preferences] = account::AccountApi(apiBaseUrl).fetchPreferences(token);
        if (!answerArrived(response))
            return std::nullopt;

        log("User preferences response: " + platform::answerForLog(response.text));
        // Preferences pass with only the object check; there is no test for usable content like
        // the profile's.
        if (!preferences.isObject)
        {
            log("Invalid JSON response: " + platform::answerForLog(response.text));
            return std::nullopt;
        }
        return preferences;
    }
    catch (const std::exception& e)
    {
        log("Exception in fetchUserPreferences: " + juce::String(e.what()));
        return std::nullopt;
    }
}

// dontSendNotification sets each toggle without firing its listeners, and a setting missing from
// the answer leaves its toggle unchanged.
void MainComponent::applyUserPreferences(const account::PreferencesAnswer& preferences)
{
    if (preferences.twoFactor.has_value())
    {
        twoFactorToggle.setToggleState(*preferences.twoFactor, juce::dontSendNotification);
        log("Two-factor authentication is " + enabledText(*preferences.twoFactor));
    }
    if (preferences.emailCommunication.has_value())
    {
        emailCommunicationToggle.setToggleState(*preferences.emailCommunication, juce::dontSendNotification);
        log("Email communication is " + enabledText(*preferences.emailCommunication));
    }
}
