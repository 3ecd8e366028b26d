/*
 * Exercises the platform seams: secret masking in log text, the API base address taken from the
 * environment, per-thread random generators, and the replaceable openers for web pages and audio
 * devices. The opener tests install a lambda and call the public entry point. They then install
 * nullptr again so that later tests get the default behaviour back.
 */
#include "platform/ApiBaseAddress.h"
#include "platform/AudioDeviceSeam.h"
#include "platform/Redaction.h"
#include "platform/ThreadRandom.h"
#include "platform/WebBrowser.h"

#include <gtest/gtest.h>
#include <thread>

TEST(Redaction, MasksSecretsAndNothingElse)
{
    struct Case
    {
        const char* input;
        const char* expected;
    };
    // Bearer words match in any case and after any run of blanks or tabs, and mask up to the next
    // blank, backslash or quote. Secret fields match by whole name, so confirm_password is masked
    // but two_factor_auth_contact_type is not. Query and form values end at & or a blank, and a -u
    // value is masked after its colon. A quoted word after Bearer and a curl line that only names
    // a login file stay as they are.
    const Case cases[] = {
        {"curl -H \"Authorization: Bearer eyJhbGciOi.abc.def\" https://x/",
         "curl -H \"Authorization: Bearer ***\" https://x/"},
        {"{\"email\":\"a@b.c\",\"password\":\"hunter2\"}", "{\"email\":\"a@b.c\",\"password\":\"***\"}"},
        {"{\"code\": \"123456\"}", "{\"code\": \"***\"}"},
        // Escaped quotes and backslashes inside a value do not end it early.
        {R"({"email":"a@b.c","password":"pa\"ss\" w\\","confirm_password":"pa\"ss\" w\\"})",
         R"({"email":"a@b.c","password":"***","confirm_password":"***"})"},
        {R"({"password":"\"","full_name":"Ada"})", R"({"password":"***","full_name":"Ada"})"},
        {R"({"token":"abc.def","two_factor_auth_contact_type":"email"})",
         R"({"token":"***","two_factor_auth_contact_type":"email"})"},
        {"{\"access\":\"tok1\",\"refresh\":\"tok2\"}", "{\"access\":\"***\",\"refresh\":\"***\"}"},
        {"https://x/?token=abc&page=2", "https://x/?token=***&page=2"},
        {"curl -u user:secret https://x/", "curl -u user:*** https://x/"},
        {"curl -s -X POST -d @\"/tmp/kavo-0/login.json\" -o /tmp/out.json https://x/api/v1/login/",
         "curl -s -X POST -d @\"/tmp/kavo-0/login.json\" -o /tmp/out.json https://x/api/v1/login/"},
        {"", ""},
        // A secret field's value is masked whole, whatever it holds: here a second token inside it,
        // behind a Bearer word and escaped quotes.
        {R"({"token": "{\"access_token\": \"Bearer A1b2\", \"refresh_token\": \"R-SECRET-99\"}"})",
         R"({"token": "***"})"},
        {"{\"note\":\"Bearer A1b2\\\"x\"}", "{\"note\":\"Bearer ***\\\"x\"}"},
        // A value cut off before its closing quote (a log line's cap) is masked to the end.
        {R"({"name":"Ada","refresh_token":"R-SECRET-99)", R"({"name":"Ada","refresh_token":"***")"},
        {"POST code=12&password=x y&TOKEN=z", "POST code=***&password=*** y&TOKEN=***"},
        {"bearer\t\tabc,def ok", "bearer\t\t*** ok"},
        {"Bearer \"abc\"", "Bearer \"abc\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::redactSecrets(c.input), juce::String(c.expected)) << c.input;
}

TEST(ApiBaseAddress, EnvironmentReplacesTheBuiltInValueAndEndsInSlash)
{
    ::unsetenv("KAVO_API_BASE_URL");
    // The variable is cleared first so that a value set in the test run's environment cannot stand
    // in for the built-in address.
    EXPECT_EQ(platform::resolveApiBaseUrl("https://api.corvane.example/"), "https://api.corvane.example/");

    ::setenv("KAVO_API_BASE_URL", "http://127.0.0.1:8123", 1);
    // The environment value, which lacks a trailing slash, replaces the built-in one and comes
    // back with a slash appended.
    EXPECT_EQ(platform::resolveApiBaseUrl("https://api.corvane.example/"), "http://127.0.0.1:8123/");
    ::unsetenv("KAVO_API_BASE_URL");
}

TEST(ThreadRandom, EachThreadHasItsOwnRepeatableGenerator)
{
    auto drawFive = []
    {
        juce::StringArray values;
        for (int i = 0; i < 5; ++i)
            values.add(juce::String(platform::threadRandom().nextInt(1000)));
        return values.joinIntoString(",");
    };

    platform::seedThreadRandom(42);
    const auto first = drawFive();
    platform::seedThreadRandom(42);
    EXPECT_EQ(drawFive(), first);

    // Seeding this thread does not touch another thread's generator.
    platform::setSeedForNewThreads(42);
    juce::String onOtherThread;
    std::thread other([&] { onOtherThread = drawFive(); });
    other.join();
    platform::setSeedForNewThreads(0);
    EXPECT_EQ(onOtherThread, first);
    EXPECT_NE(&platform::threadRandom(), nullptr);
}

TEST(WebBrowser, TheInstalledOpenerSeesTheAddress)
{
    juce::StringArray opened;
    platform::setWebPageOpener(
        [&](const juce::String& address)
        {
            opened.add(address);
            return true;
        });
    // The opener's true is what openWebPage returns, and the address reaches the opener unchanged.
    EXPECT_TRUE(platform::openWebPage("https://corvane.example/terms"));
    platform::setWebPageOpener(nullptr);

    EXPECT_EQ(opened, juce::StringArray("https://corvane.example/terms"));
    // Without an opener only web addresses reach the browser.
    EXPECT_FALSE(platform::openWebPage("file:///etc/passwd"));
}

TEST(AudioDeviceSeam, TheInstalledOpenerReplacesTheDevice)
{
    int calls = 0;
    platform::setAudioDeviceOpener(
        [&](juce::AudioDeviceManager&, int inputs, int outputs)
        {
            ++calls;
            // An empty string stands for success, so the call below returns an empty string only
            // when it forwarded 2 inputs and 2 outputs to this opener.
            return inputs == 2 && outputs == 2 ? juce::String() : juce::String("bad");
        });
    juce::AudioDeviceManager manager;
    EXPECT_EQ(platform::openDefaultAudioDevices(manager, 2, 2), "");
    EXPECT_EQ(calls, 1);
    platform::setAudioDeviceOpener(nullptr);
}
