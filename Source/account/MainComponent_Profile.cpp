// The signed-in user's profile and preferences, and the Account page steps their answers lead to.
//
// The requests may run on any thread. What they read is applied in two halves: the account fields,
// under accountLock, on the calling thread; the controls in steps posted to the message thread.
#include "ui/MainComponent.h"

#include "account/ApiRequest.h"
#include "account/TwoFactorAuthDialog.h"
#include "app/AppState.h"
#include "platform/LoggedText.h"
#include "platform/Redaction.h"

namespace
{
void log(const juce::String& line)
{
    platform::logOutsideText(line);
}

juce::String enabledText(bool enabled)
{
    return enabled ? "enabled" : "disabled";
}

// A GET with the bearer token whose answer stays in the temporary folder (it is read again later).
account::ApiResponse getWithToken(const juce::String& baseUrl, const juce::String& path,
                                  const juce::String& token, const juce::String& answerFileName)
{
    account::ApiRequest request;
    request.method = "GET";
    request.path = path;
    request.headers = {account::bearerHeader(token)};
    request.answerFileName = answerFileName;
    request.commandLogPrefix = "Executing command: ";
    log("URL: " + baseUrl + path);
    return account::ApiClient::perform(request, baseUrl);
}

// Requests of one kind share their answer file, so they run one at a time: the saved-token check on
// a worker and the profile fetch after a tests list on the message thread can otherwise overlap.
juce::CriticalSection& profileRequestLock()
{
    static juce::CriticalSection lock;
    return lock;
}

juce::CriticalSection& preferencesRequestLock()
{
    static juce::CriticalSection lock;
    return lock;
}

// The common checks of both fetches; true when the answer text is there to be read.
bool answerArrived(const account::ApiResponse& response)
{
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
    const auto token = loginUtilities.getToken();
    if (!AppState::getInstance().isLoggedIn() || token.isEmpty())
    {
        log("Cannot fetch user profile - not logged in or token empty");
        return false;
    }

    const auto profile = requestUserProfile(token);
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
        const juce::ScopedLock oneAtATime(profileRequestLock());
        const auto response = getWithToken(apiBaseUrl, "api/v1/profile/", token, "profile_response.json");
        if (!answerArrived(response))
            return std::nullopt;

        log("Profile response: " + platform::answerForLog(response.text));
        auto profile = account::ProfileAnswer::parse(response.text);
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
        log("Exception in fetchUserProfile: " + juce::String(e.what()));
        return std::nullopt;
    }
}

void MainComponent::applyUserProfile(const account::ProfileAnswer& profile)
{
    {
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
        if (profile.twoFactorEnabled.has_value())
        {
            twoFactorAuthState.contactMethod = profile.contactMethod;
            if (*profile.twoFactorEnabled)
                log("2FA contact type: " + profile.contactMethod);
            if (profile.phone.has_value())
            {
                twoFactorAuthState.phoneNumber = *profile.phone;
                log("2FA phone number found: " + *profile.phone);
            }
        }
    }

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
                if (component.twoFactorDialog != nullptr)
                    component.twoFactorDialog->setTwoFactorStatus(state);
            });
    }
}

//==============================================================================
// Preferences

bool MainComponent::fetchUserPreferences()
{
    const auto token = loginUtilities.getToken();
    if (!AppState::getInstance().isLoggedIn() || token.isEmpty())
    {
        log("Cannot fetch user preferences - not logged in or token empty");
        return false;
    }

    const auto preferences = requestUserPreferences(token);
    if (!preferences.has_value())
        return false;

    postToUi([preferences = *preferences](MainComponent& component)
             { component.applyUserPreferences(preferences); });
    return true;
}

std::optional<account::PreferencesAnswer> MainComponent::requestUserPreferences(const juce::String& token)
{
    try
    {
        log("API Request - Fetch User Preferences");
        const juce::ScopedLock oneAtATime(preferencesRequestLock());
        const auto response =
            getWithToken(apiBaseUrl, "api/v1/users/preferences/", token, "preferences_response.json");
        if (!answerArrived(response))
            return std::nullopt;

        log("User preferences response: " + platform::answerForLog(response.text));
        auto preferences = account::PreferencesAnswer::parse(response.text);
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
