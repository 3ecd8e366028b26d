/*
 * Checks, over one table of files, that reading a file under a byte limit accepts only regular
 * files that fit, and follows links to them. Each case runs both readRegularFile, which reads the
 * content, and checkRegularFile, which does not read. The two agree except where a file reports a
 * smaller size than it holds. Links, FIFOs and /proc entries are made and tried only off Windows.
 * The last checks read content back as text.
 */
#include "platform/RegularFileReader.h"
#include "support/PosixOnly.h"
#include "support/TempRoots.h"

#include <gtest/gtest.h>

using Status = platform::FileReadResult::Status;

TEST(RegularFileReader, ReadsOnlyRegularFilesWithinTheLimit)
{
    testsupport::TempRoots roots;
    const auto folder = roots.root();
    const auto tenBytes = folder.getChildFile("ten.csv");
    ASSERT_TRUE(tenBytes.replaceWithText("0123456789"));
    const auto linkToTen = folder.getChildFile("link.csv");
    const auto fifo = folder.getChildFile("pipe.csv");
    const auto zero = folder.getChildFile("zero.csv");
    if (!testsupport::onWindows)
    {
        ASSERT_TRUE(tenBytes.createSymbolicLink(linkToTen, true));
        ASSERT_TRUE(testsupport::makeFifo(fifo));
        // The row for this link uses a limit of 1 << 20 bytes, far above anything, so its
        // notRegular result comes from what the link points at and not from size.
        ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(zero, true));
    }
    const auto noProc = "Windows has no /proc";

    struct Case
    {
        const char* what;
        juce::File file;
        juce::int64 limit;
        Status expected;
        Status expectedByCheck; // the check does not read, so it goes by the reported size
        const char* windowsLacks = nullptr;
    };
    const Case cases[] = {
        {"a file at the limit", tenBytes, 10, Status::ok, Status::ok},
        {"a file one byte over", tenBytes, 9, Status::tooLarge, Status::tooLarge},
        {"a link to a regular file", linkToTen, 10, Status::ok, Status::ok,
         testsupport::noSymbolicLinksOnWindows},
        {"a FIFO without writer", fifo, 10, Status::notRegular, Status::notRegular,
         testsupport::noSpecialFilesOnWindows},
        {"a link to /dev/zero", zero, 1 << 20, Status::notRegular, Status::notRegular,
         testsupport::noSpecialFilesOnWindows},
        {"a folder", folder, 10, Status::missing, Status::missing},
        {"nothing", folder.getChildFile("none.csv"), 10, Status::missing, Status::missing},
        // Reports a size of 0 and holds more: the limit holds while reading, not only by the size.
        {"a file that is larger than it says", juce::File("/proc/self/status"), 100, Status::tooLarge,
         Status::ok, noProc},
    };
    for (const auto& c : cases)
    {
        if (testsupport::leaveOutOnWindows(c.what, c.windowsLacks))
            continue;
        const auto result = platform::readRegularFile(c.file, c.limit);
        EXPECT_EQ(result.status, c.expected) << c.what;
        EXPECT_EQ(platform::checkRegularFile(c.file, c.limit).status, c.expectedByCheck) << c.what;
        // A reason is given exactly when the result is not a success, and this holds for every
        // status in the table.
        EXPECT_EQ(result.reason.isEmpty(), result.succeeded()) << c.what;
    }

    if (testsupport::onWindows)
        return;
    // Reading through the link yields the ten bytes of the file it points at.
    EXPECT_EQ(platform::readRegularFile(linkToTen, 10).asText(), "0123456789");
    EXPECT_TRUE(
        platform::readRegularFile(juce::File("/proc/self/status"), 1 << 20).asText().contains("Name:"));
}
