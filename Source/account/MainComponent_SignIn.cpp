// Sign-in with e-mail and password, the saved-token check at start-up, and sign-out.
//
// A sign-in is complete only once the account check after the login answer has passed: until then the
// token is held by the running attempt alone, so nothing is saved and the window stays signed out when
// any step fails. Every attempt has an id; results of an attempt that is no longer current (sign-out,
// a cancelled two-factor step, a closed window) are dropped.
#include "ui/MainComponent.h"

#include "account/AccountApi.h"
#include "account/SignInAnswer.h"
#include "account/TwoFactorAuthDialog.h"
#include "ai/AIUsage.h"
#include "app/AppState.h"
#include "app/CompanionDataFolder.h"
#include "platform/LoggedText.h"
#include "platform/PrivateTempFolder.h"
#include "platform/Redaction.h"
#include "ui/CustomErrorDialog.h"

namespace
{
constexpr int apiThreadSignOutWaitMs = 3000;

const juce::String connectionErrorMessage =
    "Unable to connect to the server. Please check your internet connection and try again.";

// The token was issued, but the profile check refused it or could not be made: nobody is signed in.
const juce::String profileCheckFailedMessage =
    "Sign-in failed: the account profile could not be loaded, so you are not signed in. Please try again.";
const juce::String signUpCheckFailedMessage =
    "Your account has been created, but signing in failed: the account profile could not be loaded. "
    "Please sign in.";

void log(const juce::String& line)
{
    platform::logOutsideText(line);
}

} // namespace

//==============================================================================
// Starting a sign-in

void MainComponent::attemptLogin()
{
    if (signInFlow.isInProgress())
    {
        log("Sign-in already in progress - request ignored");
        return;
    }

    const auto email = emailField.getText();
    const auto password = passwordField.getText();

    if (email.isEmpty() || password.isEmpty())
    {
        showErrorDialog("Login Error", "Please enter both username and password.");
        return;
    }

    // A new attempt starts from nothing: no token or two-factor record of an earlier one.
    const int signInId = signInFlow.start(email);

    loginButton.setButtonText("Getting account info...");
    statusLabel.setText("Authenticating...", juce::dontSendNotification);

    if (!launchSignInWorker("Sign-in", [this, email, password, signInId]
                            { performInitialAuthentication(email, password, signInId); }))
        endSignInAttempt();
}

bool MainComponent::isCurrentSignIn(int signInId) const
{
    return signInFlow.isCurrent(signInId);
}

bool MainComponent::launchSignInWorker(const juce::String& workerName, std::function<void()> job)
{
    return signInWorkers.launch(workerName, std::move(job));
}

void MainComponent::endSignInAttempt()
{
    signInFlow.finish();
    loginButton.setButtonText("Sign In");
}

//==============================================================================
// The login request (worker thread)

void MainComponent::runSignInWorkerStep(int signInId, const std::function<void(const SignInReport&)>& step)
{
    // Every outcome is one step on the message thread; it runs only while this attempt is current.
    const SignInReport report = [this, signInId](std::function<void(MainComponent&)> outcome)
    {
        postToUi(
            [signInId, outcome = std::move(outcome)](MainComponent& component)
            {
                if (component.isCurrentSignIn(signInId))
                    outcome(component);
            });
    };

    try
    {
        step(report);
    }
    catch (const std::exception& e)
    {
        report([what = juce::String(e.what())](MainComponent& c) { c.showLoginException(what); });
    }
    catch (...)
    {
        report([](MainComponent& c) { c.showLoginException("unknown error"); });
    }
}

void MainComponent::performInitialAuthentication(const juce::String& email, const juce::String& password,
                                                 int signInId)
{
    runSignInWorkerStep(
        signInId,
        [this, &email, &password](const SignInReport& report)
        {
            log("API Request - Initial Authentication");

            const auto [response, answer] = account::AccountApi(apiBaseUrl).login({email, password});
            log("Login command completed with exit code: " + juce::String(response.exitCode));

            if (response.refusal.isNotEmpty())
            {
                report([refusal = response.refusal](MainComponent& c) { c.showLoginException(refusal); });
                return;
            }

            if (!response.ran())
            {
                report([](MainComponent& c) { c.onInitialAuthConnectionError(); });
                return;
            }

            log("Initial auth response: " + platform::answerForLog(response.text));

            switch (answer.kind)
            {
                case account::SignInAnswer::Kind::tokenAccepted:
                    log("Login successful, token received");
                    log("No 2FA required, proceeding with login");
                    report([text = response.text](MainComponent& c) { c.onInitialAuthResponse(text); });
                    break;

                case account::SignInAnswer::Kind::twoFactor:
                    log("Login successful, token received");
                    log("2FA is enabled with contact type: " + answer.contactType);
                    report([answer = answer, email](MainComponent& c)
                           { c.onInitialAuthTwoFactorRequired(answer, email); });
                    break;

                case account::SignInAnswer::Kind::legacyTwoFactor:
                    log("Legacy 2FA response format detected");
                    report([answer = answer, email](MainComponent& c)
                           { c.onLegacyTwoFactorRequired(answer, email); });
                    break;

                case account::SignInAnswer::Kind::failed:
                    report([message = answer.message](MainComponent& c) { c.showLoginFailure(message); });
                    break;
            }
        });
}

//==============================================================================
// Outcomes of the login request (message thread)

void MainComponent::onInitialAuthConnectionError()
{
    statusLabel.setText("Connection error", juce::dontSendNotification);
    endSignInAttempt();
    showErrorDialog("Connection Error", connectionErrorMessage);
}

void MainComponent::showLoginFailure(const juce::String& message)
{
    statusLabel.setText("Login failed", juce::dontSendNotification);
    endSignInAttempt();
    showErrorDialog("Login Error", message);
}

void MainComponent::showLoginException(const juce::String& what)
{
    statusLabel.setText("Login failed", juce::dontSendNotification);
    endSignInAttempt();
    showErrorDialog("Login Error", "An error occurred: " + what);
}

void MainComponent::onInitialAuthResponse(const juce::String& answerText)
{
    processLoginResponse(answerText);
}

bool MainComponent::processLoginResponse(const juce::String& answerText)
{
    const auto answer = account::SignInAnswer::classify(answerText);
    if (answer.kind != account::SignInAnswer::Kind::tokenAccepted)
    {
        log("Login error: " + answer.message);
        showLoginFailure(answer.message);
        return false;
    }

    signInFlow.setAwaitingTwoFactor(false);
    log("Login token received - checking the account before completing sign-in");
    statusLabel.setText("Checking account settings...", juce::dontSendNotification);

    const int signInId = signInFlow.currentAttempt();
    if (!launchSignInWorker("Account check", [this, token = answer.token, signInId]
                            { checkAccountSettingsAfterLogin(token, signInId); }))
    {
        endSignInAttempt();
        return false;
    }
    return true;
}

//==============================================================================
// The account check after the login answer (worker thread)

void MainComponent::checkAccountSettingsAfterLogin(const juce::String& token, int signInId)
{
    runSignInWorkerStep(signInId,
                        [this, &token](const SignInReport& report)
                        {
                            const auto profile = requestUserProfile(token);
                            if (!profile.has_value())
                            {
                                report([](MainComponent& c) { c.onUserProfileFetchFailed(); });
                                return;
                            }

                            // Applied in the attempt's own steps, so a dropped attempt leaves the account
                            // fields alone.
                            const bool twoFactorEnabled = profile->twoFactorEnabled.value_or(false);
                            report(
                                [profile = *profile, twoFactorEnabled](MainComponent& c)
                                {
                                    c.applyUserProfile(profile);
                                    c.onAccountTwoFactorStatus(twoFactorEnabled);
                                });

                            if (twoFactorEnabled)
                            {
                                report([](MainComponent& c) { c.onTwoFactorVerificationRequired(); });
                                return;
                            }

                            if (const auto preferences = requestUserPreferences(token))
                                report([preferences = *preferences](MainComponent& c)
                                       { c.applyUserPreferences(preferences); });

                            report([token](MainComponent& c) { c.completeLogin(token); });
                        });
}

void MainComponent::onUserProfileFetchFailed()
{
    statusLabel.setText("Failed to fetch user profile", juce::dontSendNotification);
    endSignInAttempt();
    showErrorDialog("Login Error", profileCheckFailedMessage);
}

void MainComponent::onAccountTwoFactorStatus(bool enabled)
{
    if (twoFactorDialog == nullptr)
        return;

    twoFactorDialog->setTwoFactorStatus(enabled);
    if (!enabled)
        twoFactorDialog->verifyButton.setButtonText("Continue");
}

void MainComponent::onTwoFactorVerificationRequired()
{
    // The login answer did not ask for a code, yet the account has two-factor authentication on.
    statusLabel.setText("2FA verification required", juce::dontSendNotification);
    endSignInAttempt();
    showErrorDialog("Login Error",
                    "This account requires two-factor verification. Please sign in again to receive a code.");
}

//==============================================================================
// Completing the sign-in (message thread)

// Keeps the token for the signed-in session and saves it with the account's name and e-mail.
void MainComponent::storeSignInToken(const juce::String& token)
{
    signInFlow.holdSignInToken(token);

    juce::String name, email;
    {
        const juce::ScopedLock lock(accountLock);
        name = accountUserName;
        email = accountUserEmail;
    }
    loginUtilities.saveTokenData(name, email);
}

void MainComponent::completeLogin(const juce::String& token)
{
    storeSignInToken(token);
    log("Login successful, token received and saved with 7-day expiration");

    signInFlow.finish();
    loginUtilities.setLoggedIn(true);
    hasFetchedData = false;
    log("Login successful, setting login state to true via AppState - data will be fetched in resized()");

    showSignedInHome();
}

void MainComponent::showSignedInHome()
{
    currentView = Home;
    homeButton.setToggleState(true, juce::dontSendNotification);
    for (auto* button : {&syncTestsButton, &presetGeneratorButton, &aiAssistantButton, &accountButton})
        button->setToggleState(false, juce::dontSendNotification);

    resized();
    repaint();
}

//==============================================================================
// The profile check of a token

void MainComponent::updateUIForAutoLogin()
{
    if (loginUtilities.isTokenExpired())
        return;

    log("Found saved token that isn't expired, validating with server before auto-login");

    // Signed in while the check runs, set here rather than on the worker.
    AppState::getInstance().setLoggedIn(true);

    const int signInId = signInFlow.dropRunning();
    const auto token = loginUtilities.getToken();
    if (!launchSignInWorker("Saved-token check", [this, token, signInId]
                            { validateSavedToken(token, signInId, TokenCheck::savedAtStart, {}, {}); }))
        completeAutoLogin(false);
}

void MainComponent::startNewSignInCheck(TokenCheck check, const juce::String& fullName,
                                        const juce::String& email)
{
    log("Checking the account of the new sign-in before completing it");
    statusLabel.setText("Checking account settings...", juce::dontSendNotification);

    const int signInId = signInFlow.currentAttempt();
    const auto token = loginUtilities.getToken();
    if (!launchSignInWorker("Account check", [this, token, signInId, check, fullName, email]
                            { validateSavedToken(token, signInId, check, fullName, email); }))
        failNewSignIn(check);
}

void MainComponent::validateSavedToken(const juce::String& token, int signInId, TokenCheck check,
                                       const juce::String& fullName, const juce::String& email)
{
    std::optional<account::ProfileAnswer> profile;
    try
    {
        profile = requestUserProfile(token);
    }
    catch (const std::exception& e)
    {
        log("Exception in validateSavedToken: " + juce::String(e.what()));
    }
    catch (...)
    {
        log("Exception in validateSavedToken: unknown error");
    }

    postToUi(
        [profile, signInId, check, fullName, email](MainComponent& component)
        {
            if (!component.isCurrentSignIn(signInId))
                return;
            if (profile.has_value())
                component.applyUserProfile(*profile);

            if (check == TokenCheck::savedAtStart)
                component.completeAutoLogin(profile.has_value());
            else if (profile.has_value())
                component.completeNewSignIn(check, fullName, email);
            else
                component.failNewSignIn(check);
        });
}

void MainComponent::completeAutoLogin(bool valid)
{
    if (valid)
    {
        log("Token validation successful - proceeding with auto-login");
        hasFetchedData = false;
        log("Auto-login complete, data will be fetched in resized()");
        showSignedInHome();
        return;
    }

    log("Token validation failed - resetting login state");
    AppState::getInstance().setLoggedIn(false);
    loginUtilities.clearSession();
    endSignedInSession();
    currentView = HearingTests;
    resized();
    repaint();
}

void MainComponent::completeNewSignIn(TokenCheck check, const juce::String& fullName,
                                      const juce::String& email)
{
    // Saved only now, with the names of the account the token belongs to.
    if (check == TokenCheck::afterSignUp)
    {
        loginUtilities.saveTokenData(fullName, email);
    }
    else
    {
        juce::String name, address;
        {
            const juce::ScopedLock lock(accountLock);
            name = accountUserName;
            address = accountUserEmail;
        }
        loginUtilities.saveTokenData(name, address);
    }
    log("Account check passed - token saved, completing sign-in");

    signInFlow.finish();
    hasFetchedData = false;
    loginUtilities.setLoggedIn(true);
    statusLabel.setText(check == TokenCheck::afterTwoFactor ? "2FA verification successful" : "Signed in",
                        juce::dontSendNotification);
    showSignedInHome();

    if (check == TokenCheck::afterSignUp)
        showErrorDialog("Account Created", "Welcome to KAVO AI!\n\nYou have been automatically logged in.");
}

void MainComponent::failNewSignIn(TokenCheck check)
{
    log("Account check of the new sign-in failed - nothing is kept");
    loginUtilities.clearSession();
    if (!LoginUtilities::removeTokenFile())
        log("WARNING: token file could not be removed");
    AppState::getInstance().setLoggedIn(false);
    endSignedInSession();

    currentView = HearingTests;
    statusLabel.setText("Login failed", juce::dontSendNotification);
    resized();
    repaint();
    showErrorDialog("Login Error",
                    check == TokenCheck::afterSignUp ? signUpCheckFailedMessage : profileCheckFailedMessage);
}

void MainComponent::showLoginForm()
{
    endSignedInSession();
    currentView = HearingTests;
    statusLabel.setText("Your session has ended. Please sign in again.", juce::dontSendNotification);
    resized();
    repaint();
}

//==============================================================================
// Attempts and sessions (message thread)

void MainComponent::beginSignInAttempt()
{
    if (signInFlow.isInProgress() || signInFlow.isAwaitingTwoFactor())
        log("A new sign-in replaces the one still running");

    // Results of the attempt that was running are dropped, and its code dialog goes with it.
    signInFlow.replace();
    closeTwoFactorDialog();
}

void MainComponent::closeTwoFactorDialog()
{
    // Hidden now; destroyed after the event that ended the attempt has returned.
    if (twoFactorDialog != nullptr)
        dismissLater(twoFactorDialog);
}

void MainComponent::endSignedInSession()
{
    // Results of anything still running for this session are dropped from here on.
    signInFlow.endSession();
    closeTwoFactorDialog();

    // A request of the API thread would otherwise finish for the user who is gone. Asking the thread to
    // exit kills its running child process, so the wait is short.
    signalThreadShouldExit();
    if (!waitForThreadToExit(apiThreadSignOutWaitMs))
        log("WARNING: API Thread still running after the session ended");

    forgetSignedInUser();
}

void MainComponent::forgetSignedInUser()
{
    hasFetchedData = false;
    testsFetchPending = false;
    clearTestList();
    // An interrupted list or download posts no result that would free these.
    sendResultsButton.setEnabled(true);
    statusLabel.setText({}, juce::dontSendNotification);

    {
        const juce::ScopedLock lock(accountLock);
        accountUserName = {};
        accountUserEmail = {};
    }
    signInFlow.clearTwoFactorRecord();
    profileEmailAddress = {};
    updateAccountUserInfo();
    twoFactorToggle.setToggleState(false, juce::dontSendNotification);
    emailCommunicationToggle.setToggleState(false, juce::dontSendNotification);

    // The numbers are the account's: the next user's come from the server.
    aiAgent.setUsage({});
    const auto usageFile = AIUsage::getUsageFile();
    if (usageFile.existsAsFile() && !usageFile.deleteFile())
        log("WARNING: AI usage file could not be removed");
    aiUsageCounters = {0, 400, 0, 600};
    aiUsageLabel.setText(aiAgent.getUsageStatusText(), juce::dontSendNotification);

    // Whoever comes to the login form next must type the password again.
    passwordField.clear();
    loginButton.setButtonText("Sign In");
}

//==============================================================================
// Sign-out (message thread)

void MainComponent::performLogout()
{
    log("Initiating complete logout and data cleanup");

    loginUtilities.clearSession();
    AppState::getInstance().setLoggedIn(false);
    endSignedInSession();

    removeSignedInUserFiles();

    emailField.clear();
    currentView = HearingTests;

    hasShownPresetGeneratorAlert = false;
    saveWarningStates();

    resized();
    repaint();
}

void MainComponent::removeSignedInUserFiles()
{
    const auto folder = CompanionDataFolder::get();
    if (folder != juce::File() && folder.isDirectory())
    {
        log("Files in app data directory before cleanup:");
        for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, "*"))
            log(" - " + file.getFileName());

        // Only what this program wrote, each file named by the class that writes it: the folder may
        // hold files of the user's own.
        for (const auto& file :
             {LoginUtilities::getTokenFile(), getWarningStatesFile(), AIUsage::getUsageFile()})
            if (file.existsAsFile())
                log("Deleted file: " + file.getFileName() + " (" +
                    (file.deleteFile() ? "success" : "failed") + ")");
    }

    const auto tempFolder = platform::getPrivateTempFolder();
    if (tempFolder != juce::File())
        for (const auto* name :
             {account::AccountApi::profileAnswerFile, account::AccountApi::preferencesAnswerFile})
            tempFolder.getChildFile(name).deleteFile();
}

//==============================================================================
// Failures reported by the API thread (message thread)

void MainComponent::showOperationError(const juce::String& message)
{
    statusLabel.setText("Error: " + message, juce::dontSendNotification);
    loginButton.setButtonText("Sign In");
    sendResultsButton.setEnabled(true);
    showErrorDialog("Operation Error", "An error occurred: " + message);
}

void MainComponent::onUnknownLoginError()
{
    statusLabel.setText("An unknown error occurred", juce::dontSendNotification);
    loginButton.setButtonText("Sign In");
    sendResultsButton.setEnabled(true);
    showErrorDialog("Unknown Error", "An unknown error occurred. Please try again later.");
}
