/*
 * Tests three text helpers used when logging: redactSecrets masks secret values, answerForLog
 * caps, masks and escapes a server answer onto one line, and isJsonNestedWithin with
 * parseBoundedJson refuses JSON nested too deep. The scanning cases run through runOnSmallStack,
 * so any helper whose stack use grows with the input's length or depth would overflow the stack.
 */
#include "platform/BoundedJson.h"
#include "platform/LoggedText.h"
#include "platform/Redaction.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
const juce::String ellipsis = juce::String::fromUTF8("\xe2\x80\xa6");

// Runs the work on a thread with a 1 MB stack, as small as a worker's can be: nothing that scans a text
// from outside may need stack in proportion to its length.
void runOnSmallStack(std::function<void()> work)
{
    class Worker : public juce::Thread
    {
    public:
        // The second argument is the stack size in bytes, 1 << 20 being one mebibyte.
        explicit Worker(std::function<void()> w) : juce::Thread("small stack", 1 << 20), work(std::move(w)) {}
        void run() override { work(); }

    private:
        std::function<void()> work;
    };
    Worker worker(std::move(work));
    ASSERT_TRUE(worker.startThread());
    // Waits up to a minute for all the work to finish, since ASSERT and EXPECT results inside work
    // are recorded on the worker.
    ASSERT_TRUE(worker.waitForThreadToExit(60000));
}

juce::String repeated(const char* piece, int times)
{
    return juce::String::repeatedString(piece, times);
}

TEST(Redaction, LongSecretsAreMaskedWholeOnASmallStack)
{
    const auto megabyte = repeated("a", 1 << 20);
    struct Case
    {
        const char* what;
        juce::String input;
        juce::String expected;
    };
    // A quote or Bearer with nothing to mask must pass through unchanged; a token, Bearer value or
    // password is replaced whole by three asterisks. A password made of 2^19 escaped quotes must
    // still be read as one string value, so the following "n" field survives.
    const std::vector<Case> cases{
        {"a megabyte of letters after a quote", "\"" + megabyte, "\"" + megabyte},
        {"a megabyte-long token field", "{\"token\": \"" + megabyte + "\"}", "{\"token\": \"***\"}"},
        {"Bearer and a megabyte", "Bearer " + megabyte, "Bearer ***"},
        {"a password of escaped quotes", "{\"password\":\"" + repeated("\\\"", 1 << 19) + "\",\"n\":1}",
         "{\"password\":\"***\",\"n\":1}"},
        {"a megabyte of blanks after Bearer", "Bearer" + repeated(" ", 1 << 20) + "\"",
         "Bearer" + repeated(" ", 1 << 20) + "\""},
    };
    runOnSmallStack(
        [&]
        {
            for (const auto& c : cases)
                EXPECT_TRUE(platform::redactSecrets(c.input) == c.expected) << c.what;
        });
}

TEST(LoggedText, AnAnswerIsCappedMaskedAndKeptOnOneLine)
{
    struct Case
    {
        const char* what;
        juce::String answer;
        juce::String expected;
    };
    const auto longName = repeated("n", 30000);
    // In the cut cases, the 14 bytes of the opening key and quote plus the kept part of the name
    // make up maxLoggedAnswerBytes. The full length is 30000 + 16, the 16 being those 14 plus the
    // closing quote and brace. In the token case, 6 + 11 = 17 bytes of keys and quotes frame the
    // 4070 x's, and the cut falls inside the token, whose kept start is masked before the ellipsis
    // is added.
    const std::vector<Case> cases{
        {"short answers stay whole", "{\"full_name\":\"Ada\"}", "{\"full_name\":\"Ada\"}"},
        {"line breaks and escape sequences are escaped", "{\"detail\":\"bad\r\nINFO: forged\x1b[2J\"}",
         "{\"detail\":\"bad\\r\\nINFO: forged\\x1b[2J\"}"},
        {"a long field is cut", "{\"full_name\":\"" + longName + "\"}",
         "{\"full_name\":\"" + longName.substring(0, platform::maxLoggedAnswerBytes - 14) + ellipsis + " (" +
             juce::String(30000 + 16) + " bytes)"},
        {"a token the cut runs through is masked",
         "{\"n\":\"" + repeated("x", 4070) + "\",\"token\":\"" + longName,
         "{\"n\":\"" + repeated("x", 4070) + "\",\"token\":\"***\"" + ellipsis + " (" +
             juce::String(4070 + 17 + 30000) + " bytes)"},
        {"a line break after the token's key does not unmask it", "{\"token\":\n\"abc\"}",
         "{\"token\":\\n\"***\"}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::answerForLog(c.answer), c.expected) << c.what;

    // The cut never splits a character.
    const auto euros = repeated("\xe2\x82\xac", 2000); // 3 bytes each
    // 2000 three-byte characters are 6000 bytes, well past the cap. The expected prefix is 1365
    // characters, or 4095 bytes, followed straight by the ellipsis, with no partial character.
    const auto cut = platform::answerForLog(juce::String::fromUTF8(euros.toRawUTF8()));
    EXPECT_TRUE(
        cut.startsWith(juce::String::fromUTF8(repeated("\xe2\x82\xac", 1365).toRawUTF8()) + ellipsis));
}

TEST(BoundedJson, NestingDeeperThanTheLimitIsRefusedBeforeParsing)
{
    struct Case
    {
        const char* what;
        juce::String text;
        bool within;
    };
    // 64 levels is the deepest accepted. Depth counts only brackets outside strings, escaped
    // quotes do not end a string, and closing brackets before any opening one do not lower the
    // count below zero.
    const std::vector<Case> cases{
        {"64 levels", repeated("[", 64) + repeated("]", 64), true},
        {"65 levels", repeated("[", 65) + repeated("]", 65), false},
        {"100,000 open brackets", repeated("[", 100000), false},
        {"10,000 nested objects", repeated("{\"a\":", 10000) + "1" + repeated("}", 10000), false},
        {"brackets inside strings do not count",
         "[\"" + repeated("[", 1000) + "\", '" + repeated("{", 1000) + "']", true},
        {"an escaped quote does not end a string", "[\"\\\"" + repeated("[", 1000) + "\"]", true},
        {"many arrays side by side", repeated("[[]],", 100000) + "[]", true},
        {"closing brackets first do not hide depth", repeated("]", 100) + repeated("[", 65), false},
    };
    runOnSmallStack(
        [&]
        {
            for (const auto& c : cases)
            {
                EXPECT_EQ(platform::isJsonNestedWithin(c.text), c.within) << c.what;
                const auto parsed = platform::parseBoundedJson(c.text);
                if (!c.within)
                {
                    // A refused text must come back void from parseBoundedJson, which shows it
                    // never reached the real parser.
                    EXPECT_TRUE(parsed.isVoid()) << c.what;
                }
            }
        });
    // A text within the limit parses normally and can be indexed all the way down.
    EXPECT_EQ(platform::parseBoundedJson("{\"a\":[1,{\"b\":2}]}")["a"][1]["b"], juce::var(2));
}
} // namespace
