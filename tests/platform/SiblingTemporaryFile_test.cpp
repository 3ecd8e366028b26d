/*
 * Tests the hidden temporary files written next to a target: how they are named and how leftovers
 * are cleaned up. The second test fills a folder with names that do and do not follow the
 * temporary pattern. It then runs removeStaleTemporaries once and checks which files remain. The
 * current process id and the id of an ended process tell a running writer from a gone one.
 */
#include "platform/ProcessQueries.h"
#include "platform/SiblingTemporaryFile.h"
#include "support/PosixOnly.h"
#include "support/ProcessHelpers.h"
#include "support/TempRoots.h"

#include <gtest/gtest.h>

namespace
{
// Writes placeholder text. With the default Time() the modification time is left as written, that
// is, now.
juce::File writeFile(const juce::File& folder, const juce::String& name, juce::Time modified = {})
{
    const auto file = folder.getChildFile(name);
    file.replaceWithText("half a preset");
    if (modified != juce::Time())
        file.setLastModificationTime(modified);
    return file;
}
} // namespace

TEST(SiblingTemporaryFile, NameIsHiddenBoundedAndMatchesNoScannedExtension)
{
    testsupport::TempRoots roots;
    for (const auto& targetName :
         {juce::String("me.csv"), juce::String("My.yaml"), juce::String::repeatedString("p", 250) + ".yaml"})
    {
        // The last target name is 255 bytes (250 p's and .yaml), so a name built from it with a
        // leading dot and a suffix has to be shortened to pass the 255-byte check.
        const platform::SiblingTemporaryFile temporary(roots.root().getChildFile(targetName));
        const auto name = temporary.getFile().getFileName();
        EXPECT_TRUE(name.startsWithChar('.')) << name;
        EXPECT_FALSE(name.endsWithIgnoreCase(".csv") || name.endsWithIgnoreCase(".yaml")) << name;
        EXPECT_LE(name.getNumBytesAsUTF8(), 255u) << name;
        EXPECT_TRUE(platform::SiblingTemporaryFile::isTemporaryName(name)) << name;
    }
}

TEST(SiblingTemporaryFile, StaleTemporariesOfOursAreRemovedAndNothingElse)
{
    testsupport::TempRoots roots;
    const auto folder = roots.root().getChildFile("AUTO");
    ASSERT_TRUE(folder.createDirectory());
    const auto now = juce::Time::getCurrentTime();
    const auto self = juce::String(platform::currentProcessId());
    const auto ended = juce::String(testsupport::endedProcessId());

    struct Case
    {
        const char* what;
        juce::String name;
        juce::Time modified;
        bool removed;
    };
    // In this table a name is removed only when it starts with a dot and holds a .tmp- part
    // followed by a process id. If that process has ended it goes at once; for this running
    // process only once the file is old (11 minutes here), not while fresh.
    const Case cases[] = {
        {"a killed writer's file", ".AUTO_A.yaml.tmp-" + ended + "-3-1a2b", now, true},
        {"the older form, whose writer is gone", ".me.tmp-" + ended + "-1-ff.csv", now, true},
        {"a running writer's file, long forgotten", ".B.yaml.tmp-" + self + "-7-c0",
         now - juce::RelativeTime::minutes(11), true},
        {"a running writer's file, in progress", ".C.yaml.tmp-" + self + "-8-c1", now, false},
        {"the user's hidden file", ".notes.tmp-draft.yaml", now - juce::RelativeTime::days(30), false},
        {"the user's preset", "A.yaml", now - juce::RelativeTime::days(30), false},
        {"a name that only looks alike", "x.yaml.tmp-" + ended + "-1-ab", now, false},
    };
    for (const auto& c : cases)
        writeFile(folder, c.name, c.modified);

    // A link named like ours is not ours to remove.
    const auto link = folder.getChildFile(".D.yaml.tmp-" + ended + "-9-aa");
    if (!testsupport::leaveOutOnWindows("a link named like ours", testsupport::noSymbolicLinksOnWindows))
    {
        ASSERT_TRUE(testsupport::makeSymbolicLink(folder.getChildFile("A.yaml"), link));
    }

    // Three is the number of removed table rows; the link named like ours is neither removed nor
    // counted.
    EXPECT_EQ(platform::SiblingTemporaryFile::removeStaleTemporaries(folder), 3);
    for (const auto& c : cases)
        EXPECT_EQ(folder.getChildFile(c.name).exists(), !c.removed) << c.what;
    if (!testsupport::onWindows)
    {
        EXPECT_TRUE(link.isSymbolicLink());
    }
}
