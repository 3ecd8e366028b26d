// Sign-up: the dialog, the registration request and what its answers lead to.
#include "ui/MainComponent.h"

#include "account/AccountApi.h"
#include "account/SignupDialog.h"
#include "platform/LoggedText.h"
#include "platform/Redaction.h"

namespace
{
constexpr juce::int64 registrationTokenLifetimeMs = 2592000000LL; // 30 days

// Every log line of this file passes through here. Only the URL, refusals, sizes, the redacted
// answer and e-mail addresses are logged; the password and the token never are.
void log(const juce::String& line)
{
    platform::logOutsideText(line);
}
} // namespace

// Both callbacks capture safeThis and call into the window only while getComponent() still finds
// it, so a click after the window has gone does nothing.
void MainComponent::showSignupDialog()
{
    // Opened from a link's click: a dialog it replaces goes after the click.
    dismissLater(signupDialog);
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
        // The three fields are written together under requestLock before the request starts, so
        // whatever reads them for the Registration request sees one consistent set.
        const juce::ScopedLock lock(requestLock);
        requestFullName = fullName;
        requestSignupEmail = email;
        requestPassword = password;
    }

    // If the request cannot be started, the error is shown and an empty result is passed on, which
    // enables the Sign Up button again.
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
        dismissLater(signupDialog);
}

MainComponent::SignupResult MainComponent::performSignup(const juce::String& fullName,
                                                         const juce::String& email,
                                                         const juce::String& password)
{
    // An exception becomes a posted error dialog plus an empty result, so the caller never sees
    // the throw.
    try
    {
        return requestRegistration(fullName, email, password);
    }
    catch (const std::exception& e)
    {
        const juce::String text(e.what());
        log("Exception in performSignup: " + text);
        postToUi([text](MainComponent& component) { component.onRegistrationException(text); });
        return {};
    }
}

MainComponent::SignupResult MainComponent::requestRegistration(const juce::String& fullName,
                                                               const juce::String& email,
                                                               const juce::String& password)
{
    log("API Request - Registration");
    log("URL: " + apiBaseUrl + account::AccountApi::registrationPath);

    const auto response = account::AccountApi(apiBaseUrl).signUp({fullName, email, password});

    // A non-empty refusal means the request was never sent; its reason is shown to the user as it
    // stands.
    if (response.refusal.isNotEmpty())
    {
        log("Registration failed: request not sent: " + response.refusal);
        postToUi([reason = response.refusal](MainComponent& component)
                 { component.onRegistrationException(reason); });
        return {};
    }

    // A request that did not run, or one that ran but returned an empty body, counts as a
    // connection error rather than a server answer.
    if (!response.ran() || response.text.isEmpty())
    {
        log("Registration failed: No response from server");
        postToUi([](MainComponent& component) { component.onRegistrationConnectionError(); });
        return {};
    }

    log("Registration response received, size: " + juce::String(response.text.length()));
    log("Raw response: " + platform::answerForLog(response.text));

    // These are plain substring matches on the whole raw body, and they are checked before the
    // token. For example, a body containing "409 Conflict" anywhere, even alongside a token,
    // counts as a duplicate e-mail address.
    for (const auto* phrase : {"409 Conflict", "already exists", "already registered", "already taken",
                               "user with this email already exists"})
        if (response.text.contains(phrase))
        {
            log("Registration failed: Email already exists");
            postToUi([](MainComponent& component) { component.onEmailAlreadyRegistered(); });
            return {};
        }

    SignupResult result;
    result.fullName = fullName;
    result.email = email;

    if (response.has("token"))
    {
        log("Registration successful with token");
        const auto token = response.get("token");
        const auto user = response.json["user"];
        // The address from the answer's user object is used only for the log line; result.email
        // keeps the address the user typed.
        const auto registeredEmail = user.getDynamicObject() != nullptr && user.hasProperty("email")
                                         ? user["email"].toString()
                                         : email;
        log("User registered with email: " + registeredEmail);

        // A token that fails this check still means the account exists, so the outcome becomes
        // createdWithoutToken rather than an error.
        if (account::isAcceptableToken(token))
        {
            result.outcome = SignupResult::Outcome::signedIn;
            result.token = token;
            result.expirationTime = juce::Time::currentTimeMillis() + registrationTokenLifetimeMs;
            return result;
        }

        // Never stored or sent: a token with such characters could add headers of the sender's choosing.
        log("Registration token refused: unexpected characters; the user signs in instead");
        result.outcome = SignupResult::Outcome::createdWithoutToken;
        return result;
    }

    // The "success" key alone, with no token, means an account was made but the user must still
    // sign in.
    if (response.has("success"))
    {
        log("Registration successful but no token returned");
        result.outcome = SignupResult::Outcome::createdWithoutToken;
        return result;
    }

    // Any other body, including valid JSON without "token" or "success", is reported as an
    // unexpected error.
    log("Registration failed: Unexpected response format");
    postToUi([](MainComponent& component) { component.onRegistrationError(); });
    return {};
}

void MainComponent::onSignupSucceeded(const SignupResult& result)
{
    // The button is re-enabled for every result, including a failed one, before the outcome is
    // looked at.
    if (signupDialog != nullptr)
    {
        signupDialog->signUpButton.setEnabled(true);
        signupDialog->signUpButton.setButtonText("Sign Up");
    }

    if (result.outcome == SignupResult::Outcome::failed)
        return;

    // Both success outcomes close the sign-up dialog; only signedIn goes on to sign in.
    dismissLater(signupDialog);

    if (result.outcome == SignupResult::Outcome::createdWithoutToken)
    {
        showErrorDialog("Account Created",
                        "Welcome to KAVO AI!\n\nYour account has been created. Please sign in.");
        return;
    }

    // The new account's sign-in replaces any sign-in still running. Its token is held on the message
    // thread, in order with the dialogs, and saved only once the account check has passed.
    beginSignInAttempt();
    loginUtilities.setToken(result.token, result.expirationTime);
    // The name and e-mail address passed on are the ones the user typed, not the ones from the
    // server's answer.
    startNewSignInCheck(TokenCheck::afterSignUp, result.fullName, result.email);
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
    // The exception text or refusal reason is appended to the message unchanged.
    showErrorDialog("Registration Error", "An error occurred during registration: " + message);
}
