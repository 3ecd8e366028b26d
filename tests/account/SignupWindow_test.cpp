/*
 * Checks how MainComponent hosts SignupDialog: opening it from the sign-up link, replacing an open
 * dialog, and leaving it. It also covers what the registration result and failure steps do to the
 * dialog and to activeErrorDialog. Steps such as onSignupSucceeded are called directly, so no
 * request is sent.
 */
#include "account/SignupDialog.h"
#include "app/AppState.h"
#include "support/MainComponentHarness.h"
#include "support/MessagePump.h"
#include "support/UiDriving.h"
#include "ui/CustomErrorDialog.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::click;

class SignupWindow : public ::testing::Test
{
protected:
    // Shows the window with false and the HearingTests page before each test.
    SignupWindow() { harness.show(false, MainComponent::HearingTests); }
    ~SignupWindow() override { testsupport::dismissAlerts(); }

    testsupport::MainComponentHarness harness;
    MainComponent& window = harness.component();
};

TEST_F(SignupWindow, SignUpLinkOpensAFreshDialogAndReplacesTheOldOne)
{
    click(window.signupLinkButton);
    ASSERT_NE(window.signupDialog, nullptr);
    auto* first = window.signupDialog.get();
    EXPECT_EQ(first->getParentComponent(), &window);
    EXPECT_EQ(first->getBounds(), juce::Rectangle<int>(20, 120, 760, 480));
    first->fullNameEditor.setText("Typed before");

    // A SafePointer turns null once its component is deleted, so the old dialog's lifetime can be
    // followed without touching freed memory.
    const juce::Component::SafePointer<SignupDialog> firstAlive(first);
    window.showSignupDialog();
    // Replacing a dialog only hides the old one; it is deleted after messages are pumped, not
    // inside the call that replaced it.
    ASSERT_NE(firstAlive.getComponent(), nullptr) << "not deleted inside the click that replaced it";
    EXPECT_FALSE(first->isVisible());
    testsupport::pumpMessages(30);
    EXPECT_EQ(firstAlive.getComponent(), nullptr) << "the old dialog is deleted after it";
    ASSERT_NE(window.signupDialog, nullptr);
    // The new dialog starts empty, so text typed into the old one does not carry over.
    EXPECT_TRUE(window.signupDialog->fullNameEditor.isEmpty());
}

TEST_F(SignupWindow, LeavingTheDialogDeletesItWithoutARequest)
{
    // Pointers to members let one loop try both the X button and the Login link.
    for (auto leave : {&SignupDialog::closeButton, &SignupDialog::loginLinkButton})
    {
        window.showSignupDialog();
        click(window.signupDialog.get()->*leave);

        EXPECT_EQ(window.signupDialog, nullptr);
        EXPECT_FALSE(window.isThreadRunning());
        // apiRequestType still reads FetchTests after leaving.
        EXPECT_EQ(window.apiRequestType, (int) MainComponent::FetchTests) << "no registration was started";
    }
}

TEST_F(SignupWindow, AFailedRegistrationLeavesTheHiddenDialogReadyAgain)
{
    window.showSignupDialog();
    auto& dialog = *window.signupDialog;
    // Recreates the state after a submission: removed from the window, with Sign Up disabled and
    // relabelled.
    window.removeChildComponent(&dialog); // as after a submission
    dialog.signUpButton.setEnabled(false);
    dialog.signUpButton.setButtonText("Creating account...");

    // A default SignupResult is handled as a failure: the hidden dialog is kept, and its Sign Up
    // button is restored.
    window.onSignupSucceeded({});

    ASSERT_EQ(window.signupDialog.get(), &dialog);
    EXPECT_TRUE(dialog.signUpButton.isEnabled());
    EXPECT_EQ(dialog.signUpButton.getButtonText(), "Sign Up");
    EXPECT_EQ(window.activeErrorDialog, nullptr) << "the failure step shows its own dialog";
}

TEST_F(SignupWindow, AnAccountCreatedWithoutATokenAsksTheUserToSignIn)
{
    window.showSignupDialog();
    MainComponent::SignupResult result;
    // An account created without a token drops the dialog, leaves the user signed out, and shows a
    // welcome that asks for sign-in.
    result.outcome = MainComponent::SignupResult::Outcome::createdWithoutToken;

    window.onSignupSucceeded(result);

    EXPECT_EQ(window.signupDialog, nullptr);
    ASSERT_NE(window.activeErrorDialog, nullptr);
    EXPECT_EQ(window.activeErrorDialog->title, "Account Created");
    EXPECT_EQ(window.activeErrorDialog->message,
              "Welcome to KAVO AI!\n\nYour account has been created. Please sign in.");
    EXPECT_FALSE(AppState::getInstance().isLoggedIn());
}

TEST_F(SignupWindow, FailureStepsShowTheirDialogs)
{
    const struct
    {
        std::function<void(MainComponent&)> step;
        const char* title;
        const char* message;
    } steps[] = {
        {[](MainComponent& c) { c.onEmailAlreadyRegistered(); }, "Email Already Registered",
         "This email address is already registered. Please use a different email or log in with your "
         "existing "
         "account."},
        {[](MainComponent& c) { c.onRegistrationError(); }, "Registration Error",
         "An unexpected error occurred during registration. Please try again later."},
        {[](MainComponent& c) { c.onRegistrationConnectionError(); }, "Connection Error",
         "Unable to connect to the server. Please check your internet connection and try again."},
        {[](MainComponent& c) { c.onRegistrationException("disk full"); }, "Registration Error",
         "An error occurred during registration: disk full"},
    };

    // Each step must open its own dialog; it is closed with OK and messages are pumped before the
    // next step runs.
    for (const auto& s : steps)
    {
        s.step(window);
        ASSERT_NE(window.activeErrorDialog, nullptr) << s.title;
        EXPECT_EQ(window.activeErrorDialog->title, s.title);
        EXPECT_EQ(window.activeErrorDialog->message, s.message);
        click(window.activeErrorDialog->okButton);
        testsupport::pumpMessages(20);
    }
}
} // namespace
