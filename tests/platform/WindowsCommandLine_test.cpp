/*
 * Checks how single arguments are quoted for a Windows command line. On Windows only, it also
 * checks that CommandLineToArgvW splits the built line back into the very same arguments, a
 * non-ASCII one included.
 */
#include "platform/WindowsCommandLine.h"

#include <gtest/gtest.h>

#if JUCE_WINDOWS
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#endif

namespace
{
// Pairs an argument with its expected quoted form; both tests use the same table.
struct QuotingCase
{
    const char* argument;
    const char* quoted;
};

// The quoting that a Windows program's runtime reads back as the original argument.
const QuotingCase quotingCases[] = {
    {"curl", "curl"},
    {"", "\"\""},
    {"C:\\Users\\A B\\AppData\\Local\\Temp\\login_payload.json",
     "\"C:\\Users\\A B\\AppData\\Local\\Temp\\login_payload.json\""},
    {"C:\\no\\blanks\\", "C:\\no\\blanks\\"},
    {"trailing backslash\\", "\"trailing backslash\\\\\""},
    {"say \"hi\"", "\"say \\\"hi\\\"\""},
    {"a\\\"b", "\"a\\\\\\\"b\""},
    {"tab\there", "\"tab\there\""},
    {"@C:\\Temp\\payload.json", "@C:\\Temp\\payload.json"},
};
} // namespace

// Arguments without blanks, tabs or quotes pass unchanged, even with a trailing backslash. Inside
// quotes, backslashes before a quote or before the closing quote are doubled, and each quote gets
// a backslash.
TEST(WindowsCommandLine, QuotesOnlyWhatNeedsQuoting)
{
    for (const auto& c : quotingCases)
        EXPECT_EQ(platform::quoteWindowsArgument(juce::String::fromUTF8(c.argument)),
                  juce::String::fromUTF8(c.quoted))
            << c.argument;

    // The arguments are joined by single blanks, and only the one holding a blank is quoted.
    EXPECT_EQ(platform::buildWindowsCommandLine({"curl", "-s", "-o", "C:\\A B\\x.json"}),
              "curl -s -o \"C:\\A B\\x.json\"");
}

#if JUCE_WINDOWS
TEST(WindowsCommandLine, WindowsSplitsItBackIntoTheSameArguments)
{
    juce::StringArray arguments{"curl"};
    for (const auto& c : quotingCases)
        arguments.add(juce::String::fromUTF8(c.argument));
    arguments.add(juce::CharPointer_UTF8("n\xc3\xa4me \xe2\x82\xac"));

    int count = 0;
    const auto line = platform::buildWindowsCommandLine(arguments);
    // The array from CommandLineToArgvW is freed with LocalFree once its strings have been copied.
    auto** split = ::CommandLineToArgvW(line.toWideCharPointer(), &count);
    ASSERT_NE(split, nullptr);

    juce::StringArray parsed;
    for (int i = 0; i < count; ++i)
        parsed.add(juce::String(split[i]));
    ::LocalFree(split);

    EXPECT_EQ(parsed, arguments);
}
#endif
