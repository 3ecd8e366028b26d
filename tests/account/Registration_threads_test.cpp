#include "account/ApiRequest.h"
#include "account/SignupDialog.h"
#include "account/StandinWindow.h"
#include "app/CompanionDataFolder.h"
#include "support/ExchangeFiles.h"
#include "support/HostileAnswers.h"

namespace
{
using testsupport::click;

const std::string registerPath = "/api/v1/authentication/auth/register/";
// The two endings of a created account: signed in at once, or created but told to sign in.
const juce::String signedInMessage = "Welcome to KAVO AI!\n\nYou have been automatically logged in.";
const juce::String signInAgainMessage =
    "Welcome to KAVO AI!\n\nYour account has been created. Please sign in.";

class Registration : public accounttest::StandinWindow
{
protected:
    Registration() { harness.show(false, MainComponent::HearingTests); }

    // Fills the sign-up form, clicks "Sign Up" and waits for the dialog that ends the request.
    void signUp(const juce::String& fullName, const juce::String& email, const juce::String& password)
    {
        window.showSignupDialog();
        auto& dialog = *window.signupDialog;
        dialog.fullNameEditor.setText(fullName);
        dialog.emailEditor.setText(email);
        dialog.passwordEditor.setText(password);
        dialog.confirmPasswordEditor.setText(password);
        click(dialog.signUpButton);
        // Every ending, success included, reports itself in the error dialog, so waiting for that
        // dialog covers all cases.
        ASSERT_TRUE(waitForErrorDialog()) << "no dialog after the registration";
        // Waiting also for the thread to stop keeps the next step from overlapping the request's
        // worker.
        ASSERT_TRUE(testsupport::pumpUntil([this] { return !window.isThreadRunning(); }));
        testsupport::pumpMessages(20);
    }

    // Waits for the sign-in that follows a registration and the data fetch it starts, then signs out.
    void signOutOnceSettled()
    {
        // Home with data fetched and no thread running means the automatic sign-in and the fetch
        // it started are both done; signing out sooner could overlap them.
        ASSERT_TRUE(testsupport::pumpUntil(
            [this] {
                return window.currentView == MainComponent::Home && window.hasFetchedData &&
                       !window.isThreadRunning();
            },
            20000));
        window.performLogout();
        testsupport::pumpMessages(20);
        ASSERT_FALSE(AppState::getInstance().isLoggedIn());
    }

    // The saved-session file in the companion data folder; if it is absent, no session was saved.
    static juce::File tokenFile() { return CompanionDataFolder::get().getChildFile("token_data.json"); }

    static void expectNoRegistrationFilesLeft(const char* context)
    {
        // Both the outgoing payload and the answer file of a registration must be gone, whatever
        // the outcome.
        EXPECT_TRUE(testsupport::exchangeFilesOfKind("register_payload.json").isEmpty()) << context;
        EXPECT_TRUE(testsupport::exchangeFilesOfKind("register_response.json").isEmpty()) << context;
    }

    // A failure changes nothing: signed out, no token, no token file, the hidden dialog ready again.
    void expectNothingChanged(const char* context)
    {
        EXPECT_FALSE(AppState::getInstance().isLoggedIn()) << context;
        EXPECT_TRUE(window.loginUtilities.getToken().isEmpty()) << context;
        EXPECT_FALSE(tokenFile().exists()) << context;
        ASSERT_NE(window.signupDialog, nullptr) << context;
        // The dialog object survives the failure but is detached from the window, with its button
        // enabled again and labelled "Sign Up".
        EXPECT_EQ(window.signupDialog->getParentComponent(), nullptr) << context;
        EXPECT_TRUE(window.signupDialog->signUpButton.isEnabled()) << context;
        EXPECT_EQ(window.signupDialog->signUpButton.getButtonText(), "Sign Up") << context;
    }
};

TEST_F(Registration, SuccessSignsInAndSavesTheToken)
{
    // Taken before the request so the expiry can be bounded from both sides.
    const auto before = juce::Time::currentTimeMillis();
    signUp("Zoe Example", "zoe@example.org", "Secret123");

    EXPECT_EQ(errorTitle(), "Account Created");
    EXPECT_EQ(errorMessage(), signedInMessage);
    EXPECT_EQ(window.signupDialog, nullptr);
    EXPECT_TRUE(AppState::getInstance().isLoggedIn());
    ASSERT_TRUE(server.account("zoe@example.org").has_value());

    const auto token = window.loginUtilities.getToken();
    EXPECT_TRUE(account::isAcceptableToken(token));
    // 30 × 24 × 3600 × 1000 ms; the expiry must lie between thirty days after the start and thirty
    // days after the check.
    const auto thirtyDays = 2592000000LL;
    EXPECT_GE(window.loginUtilities.getExpirationTime(), before + thirtyDays);
    EXPECT_LE(window.loginUtilities.getExpirationTime(), juce::Time::currentTimeMillis() + thirtyDays);

    // The saved file pairs the token with the name and email typed into the form.
    const auto saved = juce::JSON::parse(tokenFile());
    EXPECT_EQ(saved["token"].toString(), token);
    EXPECT_EQ(saved["userFullName"].toString(), "Zoe Example");
    EXPECT_EQ(saved["userEmailAddress"].toString(), "zoe@example.org");

    // Exactly the request the server expects, and no secret in the log or the temporary folder.
    const auto requests = server.requestsTo("POST", registerPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].header("Accept"), "application/json");
    // Key order, spacing and both password fields are compared exactly as the server expects them.
    EXPECT_EQ(requests[0].body, R"({"full_name":"Zoe Example","email":"zoe@example.org",)"
                                R"("password":"Secret123","confirm_password":"Secret123"})");
    expectNoRegistrationFilesLeft("success");
    // The raw answer is logged, but neither the token nor the password may appear in the log.
    EXPECT_TRUE(logs.containsSubstring("Raw response: "));
    EXPECT_FALSE(logs.containsSubstring(token));
    EXPECT_FALSE(logs.containsSubstring("Secret123"));
    // The window's copy of the password is emptied once the request ends.
    EXPECT_TRUE(window.requestPassword.isEmpty()) << "no copy of the password stays in the window";
}

TEST_F(Registration, TheNewAccountIsSignedInAndItsAccountPageWorks)
{
    signUp("Zoe Example", "zoe@example.org", "Secret123");
    ASSERT_EQ(errorTitle(), "Account Created");
    closeErrorDialog();

    // The saved-token check that follows signs the new user in and reads the profile.
    ASSERT_TRUE(testsupport::pumpUntil(
        [this]
        {
            return window.currentView == MainComponent::Home &&
                   window.accountInfoLabel.getText() == "Name: Zoe Example   Email: zoe@example.org";
        },
        20000));
    EXPECT_TRUE(AppState::getInstance().isLoggedIn());

    // Opening the account page and flipping the email toggle must send one subscribe request with
    // the new user's address, have the server record it, and show no error.
    testsupport::click(window.accountButton);
    testsupport::click(window.emailCommunicationToggle);
    ASSERT_TRUE(testsupport::pumpUntil([this] { return !window.emailPreferenceUpdateRunning; }, 20000));
    testsupport::pumpMessages(20);

    const auto sent = server.requestsTo("POST", "/api/v1/feedback/subscribe/");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, R"({ "email": "zoe@example.org" })");
    EXPECT_TRUE(server.account("zoe@example.org")->emailCommunication);
    EXPECT_EQ(errorTitle(), "");
}

TEST_F(Registration, NameAndPasswordArriveByteExact)
{
    // Quotes, backslashes, an apostrophe, a tab, JSON punctuation and non-ASCII bytes written as
    // escapes must all survive JSON encoding and reach the server unchanged.
    const struct
    {
        const char* fullName;
        const char* email;
        const char* password;
    } cases[] = {
        {"Dana \"DJ\" Jones", "dana@example.org", "Quote\"d1pass"},
        {"Back\\Slash O'Neil", "back@example.org", "Back\\slash9Z"},
        {"Zo\xC3\xAB M\xC3\xBCller \xE6\x9D\x8E", "zoe.m@example.org",
         "Gr\xC3\xBC\xC3\x9F"
         "e1Abc"},
        {"Tab\tand {braces} : ,", "tab@example.org", "Sp ace 1 A b"},
    };

    for (const auto& c : cases)
    {
        // The raw bytes are read as UTF-8, so the form holds exactly the characters the server
        // must store.
        signUp(juce::CharPointer_UTF8(c.fullName), c.email, juce::CharPointer_UTF8(c.password));
        EXPECT_EQ(errorTitle(), "Account Created") << c.fullName;

        const auto created = server.account(c.email);
        ASSERT_TRUE(created.has_value()) << c.fullName;
        EXPECT_EQ(created->fullName, c.fullName);
        EXPECT_EQ(created->password, c.password);
        closeErrorDialog();
        // Each case signs in automatically, so it must be signed out before the next sign-up.
        signOutOnceSettled();
    }
    expectNoRegistrationFilesLeft("byte-exact");
}

TEST_F(Registration, AnswersThatCreateNoSignedInUser)
{
    // The first case scripts nothing and relies on this fixture account already existing.
    server.addAccount(ada());

    // Each case gives an optional server script, the address used, the dialog title and message
    // expected, and whether the account counts as created.
    const struct
    {
        const char* name;
        std::function<void(standin::StandinServer&)> scriptServer;
        juce::String email;
        juce::String title;
        juce::String message;
        bool accountCreated;
    } cases[] = {
        {"address already registered",
         {},
         "ada@example.org",
         "Email Already Registered",
         "This email address is already registered. Please use a different email or log in with your "
         "existing "
         "account.",
         false},
        {"conflict page",
         [](standin::StandinServer& s)
         { s.script("POST", registerPath, standin::ScriptedAnswer::html(409, "<h1>409 Conflict</h1>"), 1); },
         "new1@example.org", "Email Already Registered",
         "This email address is already registered. Please use a different email or log in with your "
         "existing "
         "account.",
         false},
        {"server error page",
         [](standin::StandinServer& s)
         { s.script("POST", registerPath, standin::ScriptedAnswer::html(500, "<h1>Server Error</h1>"), 1); },
         "new2@example.org", "Registration Error",
         "An unexpected error occurred during registration. Please try again later.", false},
        {"field errors",
         [](standin::StandinServer& s)
         {
             s.script("POST", registerPath,
                      standin::ScriptedAnswer::json(400, R"({"password":["This password is too common."]})"),
                      1);
         },
         "new3@example.org", "Registration Error",
         "An unexpected error occurred during registration. Please try again later.", false},
        {"empty answer",
         [](standin::StandinServer& s)
         { s.script("POST", registerPath, standin::ScriptedAnswer::empty(200), 1); },
         "new4@example.org", "Connection Error",
         "Unable to connect to the server. Please check your internet connection and try again.", false},
        {"connection dropped",
         [](standin::StandinServer& s)
         { s.script("POST", registerPath, standin::ScriptedAnswer::dropped(), 1); },
         "new5@example.org", "Connection Error",
         "Unable to connect to the server. Please check your internet connection and try again.", false},
        {"success without a token",
         [](standin::StandinServer& s)
         { s.script("POST", registerPath, standin::ScriptedAnswer::json(201, R"({"success": true})"), 1); },
         "new6@example.org", "Account Created", signInAgainMessage, true},
        {"token that could carry extra headers",
         [](standin::StandinServer& s)
         {
             // A token containing a carriage return and line feed is not taken, so the account
             // exists but the user is asked to sign in.
             s.script("POST", registerPath,
                      standin::ScriptedAnswer::json(201, R"({"success": true, "token": "abc\r\nX-Evil: 1"})"),
                      1);
         },
         "new7@example.org", "Account Created", signInAgainMessage, true},
    };

    for (const auto& c : cases)
    {
        if (c.scriptServer)
            c.scriptServer(server);

        // Each case uses its own address, so only the first meets an existing account.
        signUp("Some One", c.email, "Secret123");
        EXPECT_EQ(errorTitle(), c.title) << c.name;
        EXPECT_EQ(errorMessage(), c.message) << c.name;
        EXPECT_FALSE(AppState::getInstance().isLoggedIn()) << c.name;
        EXPECT_TRUE(window.loginUtilities.getToken().isEmpty()) << c.name;
        EXPECT_FALSE(tokenFile().exists()) << c.name;
        // The dialog object is discarded only when the account was created.
        EXPECT_EQ(window.signupDialog != nullptr, !c.accountCreated) << c.name;
        if (!c.accountCreated)
            expectNothingChanged(c.name);
        expectNoRegistrationFilesLeft(c.name);
        EXPECT_FALSE(logs.containsSubstring("Secret123")) << c.name;
        closeErrorDialog();
    }
}

TEST_F(Registration, ServerDownShowsConnectionErrorAndChangesNothing)
{
    // With the window pointed at deadBaseUrl(), the request reaches no server.
    window.apiBaseUrl = deadBaseUrl();

    signUp("Zoe Example", "zoe@example.org", "Secret123");

    EXPECT_EQ(errorTitle(), "Connection Error");
    EXPECT_EQ(errorMessage(),
              "Unable to connect to the server. Please check your internet connection and try again.");
    expectNothingChanged("server down");
    expectNoRegistrationFilesLeft("server down");

    // After the failure the "Sign Up" link opens a new, empty dialog.
    closeErrorDialog();
    click(window.signupLinkButton);
    ASSERT_NE(window.signupDialog, nullptr);
    EXPECT_TRUE(window.signupDialog->fullNameEditor.isEmpty());
    EXPECT_EQ(window.signupDialog->getParentComponent(), &window);
}

// Whatever the server answers a registration with, a dialog says how it ended, nothing is signed in
// from an answer that is no registration answer, and the next sign-up works.
TEST_F(Registration, HostileAnswersEndOnADialogAndTheNextSignUpWorks)
{
    // Numbers the addresses, so a registration that succeeded does not make the next one a
    // duplicate.
    int attempt = 0;
    for (const auto& hostile : testsupport::hostileAnswers())
    {
        SCOPED_TRACE(hostile.what);
        server.script("POST", registerPath, hostile.answer, 1);
        signUp("Some One", "hostile" + juce::String(++attempt) + "@example.org", "Secret123");
        EXPECT_TRUE(juce::StringArray({"Registration Error", "Connection Error", "Account Created",
                                       "Email Already Registered", "Login Error"})
                        .contains(errorTitle()))
            << errorTitle();
        // Even a token of 25 KB of letters signs nothing in: the account check refuses it.
        EXPECT_FALSE(AppState::getInstance().isLoggedIn());
        expectNoRegistrationFilesLeft(hostile.what);
        // No log line may exceed 8300 bytes, however large the answer was.
        for (const auto& line : logs.lines())
            EXPECT_LE(line.getNumBytesAsUTF8(), (size_t) 8300) << line.substring(0, 120);
        closeErrorDialog();
        ASSERT_TRUE(testsupport::pumpUntil([this] { return !window.isThreadRunning(); }, 20000));
        // Signs out after every attempt in case the answer created a session, so the token-file
        // check and the next attempt start signed out.
        window.performLogout();
        testsupport::pumpMessages(20);
        EXPECT_FALSE(tokenFile().exists());
    }

    // A normal sign-up at the end shows the window still works after every hostile answer.
    signUp("Zoe Example", "zoe@example.org", "Secret123");
    EXPECT_EQ(errorTitle(), "Account Created");
    EXPECT_TRUE(AppState::getInstance().isLoggedIn());
    signOutOnceSettled();
}
} // namespace
