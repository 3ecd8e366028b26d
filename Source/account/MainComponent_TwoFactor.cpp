// Two-factor sign-in: the code request, the code dialog, the verification, Resend and Cancel.
//
// Everything here runs on the message thread, and both requests block it while curl runs. Failure
// reports are posted; each carries the id of its sign-in attempt and runs only while that attempt is
// current and its dialog is still held, so a report never touches a dialog (or window) that has gone.
// Neither the code nor the temporary token ever reaches the log.
#include "ui/MainComponent.h"

#include "account/AccountApi.h"
#include "account/SignInAnswer.h"
#include "account/TwoFactorAnswers.h"
#include "account/TwoFactorAuthDialog.h"
#include "app/AppState.h"
#include "platform/LoggedText.h"
#include "platform/Redaction.h"

namespace
{
const juce::String connectionErrorMessage =
    "Unable to connect to the server. Please check your internet connection and try again.";

void log(const juce::String& line)
{
    platform::logOutsideText(line);
}
} // namespace

//==============================================================================
// Entering the two-factor step

void MainComponent::onInitialAuthTwoFactorRequired(const account::SignInAnswer& answer,
                                                   const juce::String& email)
{
    // The token of the login answer is held (not signed in, no expiry) until the code is verified.
    signInFlow.holdTokenForCode(answer.token, answer.contactType);
    log("Stored token for 2FA verification");
    showTwoFactorStep(email);
}

void MainComponent::onLegacyTwoFactorRequired(const account::SignInAnswer& answer, const juce::String& email)
{
    if (answer.tempToken.isNotEmpty())
    {
        signInFlow.updateTwoFactorRecord([&answer](account::TwoFactorRecord& record)
                                         { record.tempToken = answer.tempToken; });
        log("Temporary token received");
    }
    showTwoFactorStep(email);
}

void MainComponent::showTwoFactorStep(const juce::String& email)
{
    statusLabel.setText("2FA verification required", juce::dontSendNotification);
    signInFlow.setAwaitingTwoFactor(true);

    const int signInId = signInFlow.currentAttempt();
    const auto whileCurrent = [target = safeThis, signInId](std::function<void(MainComponent&)> step)
    {
        return [target, signInId, step = std::move(step)]
        {
            auto* component = target.getComponent();
            if (component != nullptr && component->isCurrentSignIn(signInId))
                step(*component);
        };
    };

    dismissLater(twoFactorDialog);
    twoFactorDialog = TwoFactorAuthDialog::show(
        this, email,
        [whileCurrent](const juce::String& code)
        { whileCurrent([code](MainComponent& c) { c.verify2FACode(code); })(); },
        whileCurrent([](MainComponent& c) { c.cancelTwoFactorVerification(); }), true);
    twoFactorDialog->onResend = whileCurrent([](MainComponent& c) { c.resendTwoFactorCode(); });

    requestTwoFactorCode();
}

//==============================================================================
// Code request

bool MainComponent::requestTwoFactorCode()
{
    log("Requesting 2FA code");

    const int signInId = signInFlow.currentAttempt();
    const auto report = [this, signInId](const juce::String& title, const juce::String& message)
    {
        postToUi(
            [signInId, title, message](MainComponent& component)
            {
                if (component.isCurrentSignIn(signInId))
                    component.showErrorDialog(title, message);
            });
    };

    const auto email = signInFlow.twoFactorRecord().email;

    if (email.isEmpty())
    {
        log("Cannot request 2FA code - missing email");
        report("Authentication Error",
               "Unable to request 2FA code due to missing email. Please try logging in again.");
        return false;
    }

    try
    {
        log("Using existing login-send-code endpoint which handles both email and SMS");

        const auto reply = account::AccountApi(apiBaseUrl).requestTwoFactorCode(email);
        const auto& response = reply.response;
        const auto& answer = reply.answer;
        if (response.refusal.isNotEmpty())
        {
            log("Exception in requestTwoFactorCode: " + response.refusal);
            report("Error", "An error occurred while requesting the 2FA code: " + response.refusal);
            return false;
        }
        if (!response.ran())
        {
            log("Curl command failed with result code: " + juce::String(response.exitCode));
            report("Connection Error", connectionErrorMessage);
            return false;
        }

        log("2FA Request API Response: " + platform::answerForLog(response.text));
        if (!answer.accepted)
        {
            log("Invalid response received from 2FA request: " + platform::answerForLog(response.text));
            report("Authentication Error", "Unable to request 2FA code. Please try again later.");
            return false;
        }

        signInFlow.updateTwoFactorRecord(
            [&answer](account::TwoFactorRecord& record)
            {
                if (answer.tempToken.isNotEmpty())
                {
                    record.tempToken = answer.tempToken;
                    log("Temporary token received from 2FA request");
                }
                else
                {
                    const bool held = record.tempToken.isNotEmpty();
                    log("No token in 2FA response, using token from initial auth: " +
                        juce::String(held ? "Token available" : "No token available"));
                    if (!held)
                        log("WARNING: No temporary token available for 2FA verification!");
                }
            });

        if (answer.message.isNotEmpty())
            log("2FA code sent successfully: " + answer.message);
        return true;
    }
    catch (const std::exception& e)
    {
        log("Exception in requestTwoFactorCode: " + juce::String(e.what()));
        report("Error", "An error occurred while requesting the 2FA code: " + juce::String(e.what()));
        return false;
    }
}

void MainComponent::resendTwoFactorCode()
{
    const juce::Component::SafePointer<TwoFactorAuthDialog> dialog(twoFactorDialog.get());
    if (dialog == nullptr)
        return;

    // The message is shown only for a code that was really requested, and only on the same dialog.
    if (requestTwoFactorCode() && dialog != nullptr && dialog.getComponent() == twoFactorDialog.get())
        dialog->showMessage("Verification code resent to your email");
}

//==============================================================================
// Verification

void MainComponent::verify2FACode(const juce::String& code)
{
    log("Verifying 2FA code");
    statusLabel.setText("Verifying 2FA code...", juce::dontSendNotification);

    const auto record = signInFlow.twoFactorRecord();
    const auto& email = record.email;
    const auto& tempToken = record.tempToken;

    if (email.isEmpty() || tempToken.isEmpty())
    {
        log("Cannot verify 2FA code - missing email or temporary token");
        reportVerificationFailure(
            "Authentication Error",
            "Unable to verify 2FA code due to missing authentication data. Please try logging in again.",
            true);
        return;
    }

    try
    {
        log("API Request - Verify 2FA Code");

        const auto response =
            account::AccountApi(apiBaseUrl).verifyTwoFactorCode({email, code, tempToken}).response;
        if (response.refusal.isNotEmpty())
        {
            log("Exception in verify2FACode: " + response.refusal);
            showTwoFactorVerificationError(response.refusal);
            return;
        }
        if (!response.ran())
        {
            log("Curl command failed with result code: " + juce::String(response.exitCode));
            reportVerificationFailure("Connection Error", connectionErrorMessage, true);
            return;
        }

        log("2FA Verification API Response: " + platform::answerForLog(response.text));
        processTwoFactorVerificationResponse(response.text);
    }
    catch (const std::exception& e)
    {
        log("Exception in verify2FACode: " + juce::String(e.what()));
        showTwoFactorVerificationError(e.what());
    }
}

bool MainComponent::processTwoFactorVerificationResponse(const juce::String& answerText)
{
    log("Processing 2FA verification response: " + platform::answerForLog(answerText));
    const auto answer = account::VerificationAnswer::parse(answerText);

    if (answer.kind == account::VerificationAnswer::Kind::rejected)
    {
        log("2FA verification error: " + answer.serverMessage);
        reportVerificationFailure("Verification Error", "2FA verification failed: " + answer.serverMessage,
                                  false);
        return false;
    }

    // The answer's own token when it carries one; a structure whose access token cannot be read leaves
    // the token of the login answer. A sign-in never completes without a usable token.
    auto token = answer.accessToken;
    if (answer.kind == account::VerificationAnswer::Kind::verified && token.isEmpty())
    {
        log("Failed to find access_token in the 2FA response, keeping original token");
        token = loginUtilities.getToken();
    }

    if (answer.kind != account::VerificationAnswer::Kind::verified || !account::isAcceptableToken(token))
    {
        log("2FA verification failed: Unexpected response format");
        reportVerificationFailure(
            "Verification Error",
            "2FA verification failed due to an unexpected server response. Please try again.", false);
        return false;
    }

    signInFlow.setAwaitingTwoFactor(false);
    log("2FA verification successful, received verification token: " + account::maskedToken(token));

    // Held for the account check, neither saved nor signed in: the token file is written once the
    // profile has named the account it belongs to, and only when the check passes.
    signInFlow.holdSignInToken(token);
    log("2FA verification successful, checking the account before completing sign-in");
    closeTwoFactorDialog();
    startNewSignInCheck(TokenCheck::afterTwoFactor);
    return true;
}

void MainComponent::reportVerificationFailure(const juce::String& title, const juce::String& message,
                                              bool markStatusFailed)
{
    const int signInId = signInFlow.currentAttempt();
    postToUi(
        [signInId, title, message, markStatusFailed](MainComponent& component)
        {
            if (!component.isCurrentSignIn(signInId) || component.twoFactorDialog == nullptr)
                return;

            component.endTwoFactorAttempt();
            component.showErrorDialog(title, message);
            if (markStatusFailed)
                component.statusLabel.setText("2FA verification failed", juce::dontSendNotification);
        });
}

void MainComponent::showTwoFactorVerificationError(const juce::String& message)
{
    reportVerificationFailure("Verification Error", "An error occurred during 2FA verification: " + message,
                              true);
}

//==============================================================================
// Cancel, and the end of a failed attempt

void MainComponent::cancelTwoFactorVerification()
{
    log("2FA verification cancelled by user");
    endTwoFactorAttempt();

    const int signInId = signInFlow.currentAttempt();
    postToUi(
        [signInId](MainComponent& component)
        {
            if (component.isCurrentSignIn(signInId))
                component.statusLabel.setText("Login cancelled", juce::dontSendNotification);
        });
}

void MainComponent::endTwoFactorAttempt()
{
    // Nothing of the attempt survives: not the record, not the token held for the code, not the
    // dialog, and no result still on its way.
    signInFlow.clearTwoFactorRecord();
    if (!AppState::getInstance().isLoggedIn())
        loginUtilities.clearSession();
    signInFlow.setAwaitingTwoFactor(false);
    dismissLater(twoFactorDialog);
    signInFlow.dropRunning();
    endSignInAttempt();
}
