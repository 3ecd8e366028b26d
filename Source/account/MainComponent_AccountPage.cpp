// The Account page: who is signed in, and the two-factor and e-mail communication toggles with the
// requests that change them.
#include "ui/MainComponent.h"

#include "account/AccountApi.h"
#include "app/AppConstants.h"
#include "app/AppState.h"
#include "platform/LoggedText.h"
#include "platform/WebBrowser.h"
#include "ui/CustomErrorDialog.h"
#include "ui/DialogPainting.h"
#include "ui/ThemeColours.h"

namespace
{
// Every log line of this file goes through platform::logOutsideText.
void log(const juce::String& line)
{
    platform::logOutsideText(line);
}

// The info row shows this address from createAccountView until updateAccountUserInfo writes the
// held name and address.
const juce::String placeholderEmail = "user@example.com";

// Logs the server's reason for a refused update: its "error" text, else its "detail" text.
void logAnswerError(const juce::String& prefix, const account::ApiResponse& response)
{
    // The server's "error" text wins over "detail". With neither, the HTTP status is added when
    // one was read (above 0), and the raw answer is logged in the form answerForLog gives it.
    if (response.has("error"))
        log(prefix + response.get("error"));
    else if (response.has("detail"))
        log(prefix + response.get("detail"));
    else if (response.httpStatus > 0)
        log(prefix + "not confirmed by the server (HTTP " + juce::String(response.httpStatus) +
            "): " + platform::answerForLog(response.text));
    else
        log(prefix + "not confirmed by the server: " + platform::answerForLog(response.text));
}

// False, with the log lines, when the request was not sent or curl did not run to its end.
bool curlRan(const account::ApiResponse& response, const juce::String& failureLine)
{
    // When the request never left, the refusal reason is logged first and the caller's failure
    // line after it, so the log says why as well as what.
    if (response.ran())
        return true;
    if (response.refusal.isNotEmpty())
        log("Request not sent: " + response.refusal);
    log(failureLine);
    return false;
}

// Logs the answer under the given prefix; false, with a log line, unless it is a JSON object.
bool answerIsObject(const account::ApiResponse& response, const juce::String& logPrefix)
{
    // An empty answer counts as no answer at all. Otherwise the answer is logged before the JSON
    // check, so a refused, non-object answer still shows up in the log.
    if (response.text.isEmpty())
    {
        log("Response file does not exist");
        return false;
    }
    log(logPrefix + platform::answerForLog(response.text));
    if (!response.isObject())
    {
        log("Invalid JSON response: " + platform::answerForLog(response.text));
        return false;
    }
    return true;
}

juce::String enabledText(bool enabled)
{
    return enabled ? "enabled" : "disabled";
}

// The shared look of the page's row labels: 16 pt plain white text, aligned left.
void setUpRowLabel(juce::Label& label, const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
    label.setFont(juce::Font(16.0f, juce::Font::plain));
    label.setColour(juce::Label::textColourId, juce::Colours::white);
    label.setJustificationType(juce::Justification::left);
}
} // namespace

// addChildComponent adds every row hidden; another part of the window makes the page visible. Both
// toggles start unticked without notification, so building the page sends no request.
void MainComponent::createAccountView()
{
    setUpRowLabel(accountInfoLabel, "Name: User Name   Email: " + placeholderEmail);
    addChildComponent(accountInfoLabel);

    setUpRowLabel(twoFactorLabel, "Enable Two-Factor Authentication");
    addChildComponent(twoFactorLabel);

    // Both toggles get the theme's action colour for the tick and a fixed grey for the disabled
    // tick.
    for (auto* toggle : {&twoFactorToggle, &emailCommunicationToggle})
    {
        toggle->setToggleState(false, juce::dontSendNotification);
        toggle->setColour(juce::ToggleButton::tickColourId, ThemeColours::action);
        toggle->setColour(juce::ToggleButton::tickDisabledColourId, juce::Colour(0xFF808080));
    }
    addChildComponent(twoFactorToggle);

    setUpRowLabel(emailCommunicationLabel, "Enable Email Communication");
    addChildComponent(emailCommunicationLabel);
    addChildComponent(emailCommunicationToggle);

    // Clicks on the toggles reach the window through its button-listener callback.
    twoFactorToggle.addListener(this);
    emailCommunicationToggle.addListener(this);
}

void MainComponent::updateAccountUserInfo()
{
    // An empty field shows as "Not available". For example, a name with no address reads "Name:
    // <name>   Email: Not available".
    const auto shown = [](const juce::String& value) { return value.isEmpty() ? "Not available" : value; };
    juce::String text;
    {
        // The sign-in code writes the two fields on other threads.
        const juce::ScopedLock lock(accountLock);
        // The lock is held only while the text is built; setText and the log line run after it is
        // released.
        text = "Name: " + shown(accountUserName) + "   Email: " + shown(accountUserEmail);
    }
    accountInfoLabel.setText(text, juce::dontSendNotification);
    log("Account view user info updated: " + text);
}

void MainComponent::onUserProfileFetched(const juce::String& profileEmail)
{
    // An empty profile address keeps the one held before, so a profile answer without an address
    // does not stop the e-mail update from working.
    if (profileEmail.isNotEmpty())
        profileEmailAddress = profileEmail;
    updateAccountUserInfo();
}

void MainComponent::onEmailNotificationsStateFetched(bool enabled)
{
    // dontSendNotification: showing the server's state must not count as a click and send an
    // update back.
    emailCommunicationToggle.setToggleState(enabled, juce::dontSendNotification);
}

void MainComponent::onTwoFactorStateFetched(bool enabled)
{
    twoFactorToggle.setToggleState(enabled, juce::dontSendNotification);
}

void MainComponent::onTwoFactorToggleClicked()
{
    // The toggle state already holds the value the click asked for.
    const bool enabled = twoFactorToggle.getToggleState();
    log("2FA toggle state changed: " + enabledText(enabled));

    // Switching off asks the server to remove two-factor sign-in; on failure the tick is restored,
    // because the setting is still on.
    if (!enabled)
    {
        // The window waits for the removal (message thread, up to the runner's limit).
        if (!updateTwoFactorAuth(false))
        {
            showErrorDialog("2FA Update Failed",
                            "Failed to update two-factor authentication setting. Please try again later.");
            twoFactorToggle.setToggleState(true, juce::dontSendNotification);
        }
        return;
    }

    // Two-factor sign-in is switched on in the web application only.
    auto dialog = createTwoFactorSetupDialog();

    auto link =
        std::make_unique<juce::HyperlinkButton>("Visit " + AuthorInfo::web + " to set up 2FA", juce::URL());
    link->setFont(juce::Font(16.0f, juce::Font::bold), false, juce::Justification::centred);
    link->setColour(juce::HyperlinkButton::textColourId, juce::Colour(0xFFAA14F0));
    link->onClick = [] { platform::openWebPage(AppConstants::websiteUrl); };

    dialog->addAndMakeVisible(*link);
    DialogPainting::attachCentred(*dialog, *this);
    dialog->setVisible(true);
    dialog->toFront(true);
    // resized runs before messageArea is read, so the link's bounds are taken from the laid-out
    // dialog: 70 px below the top of the message area, 25 px high, the area's full width.
    dialog->resized();

    const auto area = dialog->messageArea;
    link->setBounds(area.getX(), area.getY() + 70, area.getWidth(), 25);

    // The safe pointer makes the handler do nothing once the window is gone.
    dialog->onDismiss = [target = safeThis]
    {
        // Release only the dialog that was closed, not one shown since.
        auto* component = target.getComponent();
        if (component != nullptr && component->activeErrorDialog != nullptr &&
            component->activeErrorDialog->getParentComponent() == nullptr)
        {
            component->dismissLater(component->twoFactorSetupLink);
            component->dismissLater(component->activeErrorDialog);
        }
    };

    // Called from the toggle's click: the dialogs it replaces go after the click.
    dismissLater(twoFactorSetupLink);
    dismissLater(activeErrorDialog);
    // From here the window holds the new dialog and its link until they are dismissed.
    activeErrorDialog = std::move(dialog);
    twoFactorSetupLink = std::move(link);
    // The toggle stays off, because enabling is finished in the web application and not here.
    twoFactorToggle.setToggleState(false, juce::dontSendNotification);
}

void MainComponent::onEmailCommunicationToggleClicked()
{
    const bool enabled = emailCommunicationToggle.getToggleState();
    log("Email communication preference changed: " + enabledText(enabled));

    // One update at a time: the toggle is disabled while one runs, so this is a click that slipped in
    // (or a programmatic one); the state it asked for is undone.
    if (emailPreferenceUpdateRunning)
    {
        log("Email communication update still running; change ignored");
        // Undoes the click without notification, so the undo does not start an update of its own.
        emailCommunicationToggle.setToggleState(!enabled, juce::dontSendNotification);
        return;
    }

    // The flag is set and the toggle disabled before the worker starts, so a second click cannot
    // start a second update.
    emailPreferenceUpdateRunning = true;
    emailCommunicationToggle.setEnabled(false);

    // The address and token are copied at click time, so the worker never reads these window
    // fields on its own thread.
    const bool launched = launchWorker("Email preference update", [this, enabled, email = profileEmailAddress,
                                                                   token = loginUtilities.getToken()]
                                       { runEmailPreferenceUpdate(enabled, email, token); });

    if (!launched)
    {
        log("ERROR: Could not start the email preference update");
        // A worker that never started is treated like a failed update: !enabled is the state
        // before the click, and it is restored.
        onEmailPreferenceUpdateFailed(!enabled);
    }
}

void MainComponent::runEmailPreferenceUpdate(bool enabled, const juce::String& email,
                                             const juce::String& token)
{
    // Runs on the worker. The outcome goes back to the message thread through postToUi, which is
    // where the toggle is touched.
    if (updateEmailCommunication(enabled, email, token))
        postToUi([enabled](MainComponent& component) { component.onEmailPreferenceUpdated(enabled); });
    else
        postToUi([enabled](MainComponent& component) { component.onEmailPreferenceUpdateFailed(!enabled); });
}

void MainComponent::onEmailPreferenceUpdated(bool enabled)
{
    // Clearing the flag and enabling the toggle again ends the one-update-at-a-time guard.
    emailPreferenceUpdateRunning = false;
    emailCommunicationToggle.setEnabled(true);
    log("Email communication preference successfully updated to: " + enabledText(enabled));
}

void MainComponent::onEmailPreferenceUpdateFailed(bool stateBeforeClick)
{
    emailPreferenceUpdateRunning = false;
    emailCommunicationToggle.setEnabled(true);
    // Puts back the state from before the click, because the server did not confirm the change.
    emailCommunicationToggle.setToggleState(stateBeforeClick, juce::dontSendNotification);
    showErrorDialog("Update Failed",
                    "Failed to update email communication preferences. Please try again later.");
}

std::unique_ptr<CustomErrorDialog> MainComponent::createTwoFactorSetupDialog()
{
    return std::make_unique<CustomErrorDialog>(
        "2FA Setup Required",
        "Enabling 2FA requires additional verification steps that must be completed in the web application.");
}

bool MainComponent::updateEmailCommunication(bool enabled, const juce::String& email,
                                             const juce::String& token)
{
    // An update needs a signed-in state and a token; without them no request is made.
    if (!AppState::getInstance().isLoggedIn() || token.isEmpty())
    {
        log("Cannot update email communication - not logged in or token empty");
        return false;
    }

    log("API Request - Update Email Communication Preference");
    log("URL: " + apiBaseUrl + account::AccountApi::emailCommunicationPath(enabled));

    // The address of the last profile answer held in memory; files in the temporary folder may be stale.
    if (email.isEmpty())
    {
        log("Error: No valid email found for subscription update");
        return false;
    }
    log("Using email from profile: " + email);

    // Succeeds only when the request ran, the answer is a JSON object, and "success" is true. For
    // example, {"success": false, "error": "x"} logs "Error updating email communication
    // preference: x" and returns false.
    const auto response = account::AccountApi(apiBaseUrl).setEmailCommunication(token, enabled, email);
    if (!curlRan(response,
                 "Failed to execute curl command. Return code: " + juce::String(response.exitCode)) ||
        !answerIsObject(response, "Email preference update response: "))
        return false;

    if (response.has("success") && (bool) response.json["success"])
    {
        log("Successfully updated email communication preference");
        return true;
    }

    logAnswerError("Error updating email communication preference: ", response);
    return false;
}

// The flag is ignored: this path only ever asks for removal, since enabling happens in the web
// application. An exception is logged and counts as failure.
bool MainComponent::updateTwoFactorAuth(bool)
{
    try
    {
        return requestTwoFactorRemoval(loginUtilities.getToken());
    }
    catch (const std::exception& e)
    {
        log("Exception in updateTwoFactorAuth: " + juce::String(e.what()));
        return false;
    }
}

bool MainComponent::requestTwoFactorRemoval(const juce::String& token)
{
    if (!AppState::getInstance().isLoggedIn() || token.isEmpty())
    {
        log("Cannot update 2FA - not logged in or token empty");
        return false;
    }

    log("API Request - Update Two-Factor Authentication");
    log("URL: " + apiBaseUrl + account::AccountApi::twoFactorRemovalPath);

    const auto response = account::AccountApi(apiBaseUrl).removeTwoFactor(token);
    if (!curlRan(response, "Failed to execute curl command"))
        return false;
    // A status of 0 or below means no status was read, so the outcome is unknown and counts as
    // failure.
    if (response.httpStatus <= 0)
    {
        log("Status file does not exist");
        return false;
    }

    const int status = response.httpStatus;
    log("HTTP Status Code: " + juce::String(status));
    // 204 is checked before answerIsObject because a 204 carries no body, which that check would
    // reject as an empty answer.
    if (status == 204)
    {
        log("Successfully disabled 2FA (204 No Content)");
        return true;
    }

    if (!answerIsObject(response, "2FA update response: "))
        return false;

    // Only a confirmed removal counts: a 2xx that says so, or 204 above.
    if (status >= 200 && status < 300 && response.has("success") && (bool) response.json["success"])
    {
        log("Successfully updated 2FA preference");
        return true;
    }

    logAnswerError("Error updating 2FA preference: ", response);
    return false;
}
