// Sign-up: the dialog, the registration request and what its answers lead to.
#include "ui/MainComponent.h"

#include "account/SignupDialog.h"

namespace
{
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}
} // namespace

void MainComponent::showSignupDialog()
{
    signupDialog = SignupDialog::show(
        this,
        [target = safeThis](const juce::String& fullName, const juce::String& email,
                            const juce::String& password)
        {
            if (auto* component = target.getComponent())
                component->onSignupSubmitted(fullName, email, password);
        },
        [target = safeThis]
        {
            if (auto* component = target.getComponent())
                component->onSignupLoginLinkClicked();
        });
}

void MainComponent::onSignupSubmitted(const juce::String& fullName, const juce::String& email,
                                      const juce::String& password)
{
    {
        const juce::ScopedLock lock(requestLock);
        requestFullName = fullName;
        requestSignupEmail = email;
        requestPassword = password;
    }

    if (!startApiRequest(Registration))
    {
        onRegistrationError();
        onSignupSucceeded({});
    }
}

void MainComponent::onSignupLoginLinkClicked()
{
    // Only the dialog that left the window; one opened since stays.
    if (signupDialog != nullptr && signupDialog->getParentComponent() == nullptr)
        signupDialog.reset();
}

MainComponent::SignupResult MainComponent::performSignup(const juce::String&, const juce::String&,
                                                         const juce::String&)
{
    log("MainComponent: sign-up is not available in this build");
    postToUi([](MainComponent& component)
             { component.onRegistrationException("sign-up is not available in this build"); });
    return {};
}

void MainComponent::onSignupSucceeded(const SignupResult& result)
{
    if (signupDialog != nullptr)
    {
        signupDialog->signUpButton.setEnabled(true);
        signupDialog->signUpButton.setButtonText("Sign Up");
    }

    if (result.outcome == SignupResult::Outcome::failed)
        return;

    signupDialog.reset();

    if (result.outcome == SignupResult::Outcome::createdWithoutToken)
    {
        showErrorDialog("Account Created",
                        "Welcome to KAVO AI!\n\nYour account has been created. Please sign in.");
        return;
    }

    showErrorDialog("Account Created", "Welcome to KAVO AI!\n\nYou have been automatically logged in.");
    updateUIForAutoLogin();
}

void MainComponent::onEmailAlreadyRegistered()
{
    showErrorDialog("Email Already Registered", "This email address is already registered. Please use a "
                                                "different email or log in with your existing account.");
}

void MainComponent::onRegistrationError()
{
    showErrorDialog("Registration Error",
                    "An unexpected error occurred during registration. Please try again later.");
}

void MainComponent::onRegistrationConnectionError()
{
    showErrorDialog("Connection Error",
                    "Unable to connect to the server. Please check your internet connection and try again.");
}

void MainComponent::onRegistrationException(const juce::String& message)
{
    showErrorDialog("Registration Error", "An error occurred during registration: " + message);
}
