// A sign-in replaced while its request runs, against the stand-in server with real curl: the replaced
// attempt's request is stopped (its curl killed, its thread ended), and the next sign-in neither waits
// for it nor shares an exchange file with it. These runs are also made under ThreadSanitizer.
#include "app/ProcessUtils.h"
#include "platform/PrivateTempFolder.h"
#include "support/AccountHarness.h"
#include "support/LogCapture.h"
#include "support/MainComponentAccess.h"
#include "support/MessagePump.h"
#include "support/PosixOnly.h"
#include "support/SignInFixtures.h"
#include "ui/CustomErrorDialog.h"

#include <gtest/gtest.h>

using standin::ScriptedAnswer;
using testsupport::AccountHarness;
using testsupport::loginPath;
using testsupport::profilePath;
using testsupport::utf8;

namespace
{
// Long enough for a sign-up and a second Login click to happen while the first answer is still due,
// also under the sanitizers.
constexpr int slowAnswerMs = 6000;

const juce::String stoppedLine = "Process stopped: its thread was asked to exit";

// The files one run of curl was given ("-d @payload", "-o answer"), as the runner logged its command.
struct ExchangeFiles
{
    juce::File payload, answer;
};

std::vector<ExchangeFiles> exchangeFilesOf(const testsupport::LogCapture& log, const juce::String& path)
{
    const juce::String prefix = "Executing command silently: ";
    std::vector<ExchangeFiles> runs;
    for (const auto& line : log.lines())
    {
        if (!line.startsWith(prefix))
            continue;
        const auto words = ProcessUtils::splitCommandLine(line.substring(prefix.length()));
        if (!std::any_of(words.begin(), words.end(),
                         [&path](const juce::String& w) { return w.endsWith(path); }))
            continue;

        // A quoted word has its backslashes doubled in the log (Windows paths).
        const auto fileOf = [](const juce::String& word) { return juce::File(word.replace("\\\\", "\\")); };
        ExchangeFiles files;
        for (int i = 0; i + 1 < words.size(); ++i)
        {
            if (words[i] == "-d")
                files.payload = fileOf(words[i + 1].fromFirstOccurrenceOf("@", false, false));
            else if (words[i] == "-o")
                files.answer = fileOf(words[i + 1]);
        }
        runs.push_back(files);
    }
    return runs;
}

std::string tokenAnswer(const juce::String& token)
{
    return "{\"token\":\"" + token.toStdString() + "\"}";
}

class SignInReplacement : public ::testing::Test
{
protected:
    MainComponent& window() { return harness.component(); }
    juce::String email() const { return utf8(AccountHarness::account.email); }
    juce::String password() const { return utf8(AccountHarness::account.password); }

    size_t requestsTo(const char* method, const juce::String& path) const
    {
        return harness.server.requestsTo(method, path).size();
    }

    // A sign-up whose account check the server refuses: it replaces the running sign-in, fails and
    // leaves the login form. Returns once its error dialog is closed.
    void signUpAndFailItsCheck()
    {
        harness.server.script("GET", profilePath, ScriptedAnswer::json(401, R"({"detail":"Invalid token."})"),
                              1);
        ASSERT_TRUE(testsupport::sendSignUp(window(), "New Person", "xena@example.org"));
        ASSERT_TRUE(testsupport::pumpUntil([this] { return window().activeErrorDialog != nullptr; },
                                           slowAnswerMs + 30000));
        EXPECT_EQ(harness.errorTitle(), "Login Error");
        EXPECT_TRUE(harness.errorMessage().contains("signing in failed")) << harness.errorMessage();
        window().activeErrorDialog->okButton.triggerClick();
        testsupport::pumpMessages(20);
        EXPECT_FALSE(window().signInFlow.isInProgress());
        EXPECT_FALSE(harness.isSignedIn());
    }

    static juce::uint32 since(juce::uint32 start) { return juce::Time::getMillisecondCounter() - start; }

    AccountHarness harness;
    testsupport::LogCapture log;
};

TEST_F(SignInReplacement, ASlowSignInReplacedByASignUpIsStoppedAndTheNextSignInKeepsItsOwnFiles)
{
    // The first sign-in's answer is due only after everything below has started.
    const auto lateToken = harness.server.issueToken(email());
    harness.server.script("POST", loginPath,
                          ScriptedAnswer::json(200, tokenAnswer(lateToken)).delayedBy(slowAnswerMs), 1);
    const auto firstClicked = juce::Time::getMillisecondCounter();
    harness.clickLogin(email(), password());
    ASSERT_TRUE(testsupport::pumpUntil([this] { return requestsTo("POST", loginPath) == 1; }, 20000));
    auto runs = exchangeFilesOf(log, loginPath);
    ASSERT_EQ(runs.size(), 1u);
    const auto first = runs[0];
    EXPECT_TRUE(first.payload.existsAsFile()) << "in place while its request runs";

    ASSERT_NO_FATAL_FAILURE(signUpAndFailItsCheck());

    // Login again at once, answered later still: its request runs past the moment the first was due.
    const auto token = harness.server.issueToken(email());
    harness.server.script("POST", loginPath,
                          ScriptedAnswer::json(200, tokenAnswer(token)).delayedBy(slowAnswerMs + 3000), 1);
    harness.clickLogin(email(), password());
    ASSERT_TRUE(testsupport::pumpUntil([this] { return requestsTo("POST", loginPath) == 2; }, 20000));
    runs = exchangeFilesOf(log, loginPath);
    ASSERT_EQ(runs.size(), 2u);
    const auto second = runs[1];
    EXPECT_NE(second.payload.getFullPathName().toStdString(), first.payload.getFullPathName().toStdString());
    EXPECT_NE(second.answer.getFullPathName().toStdString(), first.answer.getFullPathName().toStdString());
    EXPECT_TRUE(second.payload.getFileName().startsWith("login_payload")) << second.payload.getFileName();
    EXPECT_TRUE(second.answer.getFileName().startsWith("login_response")) << second.answer.getFileName();
    EXPECT_EQ(second.payload.getFileExtension(), ".json");
    EXPECT_EQ(second.answer.getFileExtension(), ".json");

    // The replaced sign-in was stopped when the sign-up replaced it: its curl was killed, its thread
    // ended and its files went, long before its answer was due; it read no answer.
    EXPECT_TRUE(log.contains(stoppedLine));
    EXPECT_TRUE(log.contains("Login command completed with exit code: -1"));
    EXPECT_FALSE(first.payload.exists());
    EXPECT_FALSE(first.answer.exists());

    // Past the moment the first answer was due, the second sign-in's files are still its own.
    testsupport::pumpUntil([&] { return since(firstClicked) > (juce::uint32) slowAnswerMs + 1000; },
                           slowAnswerMs + 2000);
    ASSERT_TRUE(window().signInFlow.isInProgress()) << "the second request still runs";
    EXPECT_TRUE(second.payload.existsAsFile()) << "removed by the replaced sign-in";
    EXPECT_TRUE(second.answer.existsAsFile()) << "removed by the replaced sign-in";
    EXPECT_TRUE(testsupport::hasPermissionBits(second.payload, 0600));
    EXPECT_TRUE(testsupport::hasPermissionBits(second.answer, 0600));

    ASSERT_TRUE(harness.waitForSignInToEnd(slowAnswerMs + 30000));
    EXPECT_TRUE(harness.isSignedIn());
    EXPECT_EQ(window().loginUtilities.getToken(), token);
    EXPECT_EQ(log.count("Login command completed with exit code: 0"), 1) << "one login answer was read";
    EXPECT_FALSE(second.payload.exists());
    EXPECT_FALSE(second.answer.exists());
    EXPECT_EQ(platform::getPrivateTempFolder().getNumberOfChildFiles(juce::File::findFiles, "login_*"), 0);
}

TEST_F(SignInReplacement, ASignUpDuringASlowAccountCheckNeitherWaitsForItNorLetsItRunOn)
{
    // The first sign-in's login is answered at once; its account check is answered late.
    harness.server.script(
        "GET", profilePath,
        ScriptedAnswer::json(200, R"({"email":"ada@example.org","full_name":"Ada Lovelace"})")
            .delayedBy(slowAnswerMs),
        1);
    harness.clickLogin(email(), password());
    ASSERT_TRUE(testsupport::pumpUntil([this] { return requestsTo("GET", profilePath) == 1; }, 20000));
    const auto checkStarted = juce::Time::getMillisecondCounter();

    ASSERT_NO_FATAL_FAILURE(signUpAndFailItsCheck());
    EXPECT_LT(since(checkStarted), (juce::uint32) slowAnswerMs)
        << "the sign-up's check waited for the old one";
    EXPECT_EQ(requestsTo("GET", profilePath), 2u);

    ASSERT_TRUE(testsupport::pumpUntil(
        [this] { return testsupport::MainComponentAccess::runningWorkers(window()) == 0; },
        slowAnswerMs + 30000));
    EXPECT_LT(since(checkStarted), (juce::uint32) slowAnswerMs) << "the replaced check ran on";
    EXPECT_TRUE(log.contains(stoppedLine));

    harness.clickLogin(email(), password());
    ASSERT_TRUE(harness.waitForSignInToEnd());
    EXPECT_TRUE(harness.isSignedIn());
    EXPECT_EQ(window().accountUserEmail, "ada@example.org");
}
} // namespace
