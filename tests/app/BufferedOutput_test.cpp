#include "app/AppLogging.h"
#include "support/PosixOnly.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#if !JUCE_WINDOWS
#include <sys/wait.h>
#endif

namespace
{
#if !JUCE_WINDOWS
// In a child process: a logger whose timer would write only after a minute logs one line and a block of
// lines kept outside its buffer, and the process ends at once; both must still reach standard error.
void logThenEnd(void (*end)())
{
    static BufferedOutput output(BufferedOutput::Options{platform::writeToOutput, 60000, 64 * 1024});
    static BufferedLogger logger(output);
    juce::Logger::setCurrentLogger(&logger);
    juce::Logger::writeToLog("the last words before the end");
    LogLineBlock block;
    block.add("and the lines after them");
    AppLogging::writeToLog(block);
    end();
}

bool endedBySignal(int status)
{
    return WIFSIGNALED(status);
}

TEST(BufferedOutputFatalEnd, TheLastLineIsWrittenWhenTheProcessEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* const lastLine = "the last words before the end\nand the lines after them\n";

    EXPECT_EXIT(logThenEnd([] { std::abort(); }), ::testing::KilledBySignal(SIGABRT), lastLine);
    EXPECT_EXIT(logThenEnd([] { std::raise(SIGTERM); }), ::testing::KilledBySignal(SIGTERM), lastLine);
    // A sanitizer may turn the fault into an abort of its own after its report.
    EXPECT_EXIT(logThenEnd([] { std::raise(SIGSEGV); }), endedBySignal, lastLine);
    EXPECT_EXIT(logThenEnd([] { std::exit(3); }), ::testing::ExitedWithCode(3), lastLine);
}
#else
TEST(BufferedOutputFatalEnd, TheLastLineIsWrittenWhenTheProcessEnds)
{
    KAVO_SKIP_ON_WINDOWS("the fatal-signal hook and death tests rest on POSIX signals and fork");
}
#endif
} // namespace
