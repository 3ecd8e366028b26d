/*
 * Tests replaceFileWithText, which writes text to a target through a sibling temporary file. The
 * first test checks the exact bytes and the permission bits for each access mode. The second
 * covers a failing write, an unwritable folder and a folder standing at the target path: each
 * keeps the old state and leaves no temporary file behind. Both tests count folder entries to
 * catch leftovers.
 */
#include "platform/TextFileReplacement.h"
#include "support/FileSizeLimit.h"
#include "support/PosixOnly.h"
#include "support/TempRoots.h"
#include "support/UnwritableFolder.h"

#include <gtest/gtest.h>

namespace
{
using platform::FileAccess;
using platform::ReplaceOutcome;

juce::MemoryBlock bytesOf(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return block;
}

// Counts every entry: the first count skips hidden ones, and the second adds back the dot-named
// ones, such as the temporary files.
int numEntries(const juce::File& folder)
{
    return folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles,
                                        "*") +
           folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories, ".*");
}
} // namespace

TEST(TextFileReplacement, WritesTheExactBytesWithTheAccessAsked)
{
    testsupport::TempRoots roots;
    const auto folder = roots.root().getChildFile("data");
    ASSERT_TRUE(folder.createDirectory());
    // Mixed CRLF and LF endings plus a two-byte UTF-8 character show whether the bytes are written
    // unchanged.
    const juce::String text = juce::String(juce::CharPointer_UTF8("line one\r\nzwei \xc3\xbc\nend"));
    const auto expected = text.toUTF8();

    struct Case
    {
        const char* what;
        FileAccess access;
        int previousMode; // -1: no file before
        unsigned expectedMode;
    };
    const Case cases[] = {
        {"a new owner-only file", FileAccess::ownerOnly, -1, 0600},
        {"a shared file made owner-only", FileAccess::ownerOnly, 0644, 0600},
        {"a replaced file keeps its bits", FileAccess::asBefore, 0640, 0640},
    };
    for (const auto& c : cases)
    {
        const auto target = folder.getChildFile("state.json");
        target.deleteFile();
        if (c.previousMode >= 0)
        {
            // The old content is longer than the new text, so a rewrite that does not cut the file
            // to length would leave trailing bytes.
            ASSERT_TRUE(target.replaceWithText("previous, longer content than the new one"));
            // Windows has no permission bits to set or check (see hasPermissionBits).
            ASSERT_TRUE(testsupport::setPermissionBits(target, (unsigned) c.previousMode) ||
                        testsupport::onWindows);
        }

        EXPECT_EQ(platform::replaceFileWithText(target, text, c.access), ReplaceOutcome::written) << c.what;
        // sizeInBytes counts the terminating null, hence the minus one.
        EXPECT_EQ(bytesOf(target), juce::MemoryBlock(expected.getAddress(), expected.sizeInBytes() - 1))
            << c.what;
        EXPECT_TRUE(testsupport::hasPermissionBits(target, c.expectedMode)) << c.what;
        EXPECT_EQ(numEntries(folder), 1) << c.what << ": no temporary file is left";
    }
}

TEST(TextFileReplacement, AFailedReplacementKeepsTheTargetAndLeavesNothingBehind)
{
    testsupport::TempRoots roots;
    const auto folder = roots.root().getChildFile("data");
    ASSERT_TRUE(folder.createDirectory());
    const auto target = folder.getChildFile("preset.yaml");
    const auto largeText = juce::String::repeatedString("x", 64 * 1024);

    for (const auto access : {FileAccess::asBefore, FileAccess::ownerOnly})
    {
        ASSERT_TRUE(target.replaceWithText("old"));
        {
            // A full disk: the temporary file cannot take the whole text.
            const testsupport::FileSizeLimit limit(4096);
            // GTEST_SKIP returns from the whole test, so where no limit can be set none of the
            // later checks run either.
            if (!limit.isActive())
                GTEST_SKIP() << "no file size limit here";
            EXPECT_EQ(platform::replaceFileWithText(target, largeText, access), ReplaceOutcome::writeFailed);
        }
        // The limit's scope has ended, so reading the target back is not bound by it.
        EXPECT_EQ(target.loadFileAsString(), "old");
        EXPECT_EQ(numEntries(folder), 1);

        {
            const testsupport::UnwritableFolder locked(folder);
            if (!locked.isEffective())
                GTEST_SKIP() << "cannot make a folder unwritable here";
            // An unwritable folder gives cannotOpen rather than writeFailed, and the old content
            // stays.
            EXPECT_EQ(platform::replaceFileWithText(target, "new", access), ReplaceOutcome::cannotOpen);
        }
        EXPECT_EQ(target.loadFileAsString(), "old");
        EXPECT_EQ(numEntries(folder), 1);
    }

    // A folder in the target's place stays a folder.
    const auto occupied = folder.getChildFile("occupied");
    ASSERT_TRUE(occupied.createDirectory());
    EXPECT_EQ(platform::replaceFileWithText(occupied, "text"), ReplaceOutcome::cannotOpen);
    EXPECT_TRUE(occupied.isDirectory());
}
