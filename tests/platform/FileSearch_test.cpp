#include "platform/FileSearch.h"
#include "support/PosixOnly.h"
#include "support/TempRoots.h"
#include "support/UnreadableFile.h"

#include <gtest/gtest.h>

#if !JUCE_WINDOWS
#include <unistd.h>
#endif

namespace
{
juce::StringArray pathsOf(const juce::Array<juce::File>& files)
{
    juce::StringArray paths;
    for (const auto& file : files)
        paths.add(file.getFullPathName());
    return paths;
}

// A link whose target text is kept as given (relative targets resolve from the link's folder).
bool makeLinkWithTarget(const char* target, const juce::File& link)
{
#if JUCE_WINDOWS
    juce::ignoreUnused(target, link);
    return false;
#else
    return ::symlink(target, link.getFullPathName().toRawUTF8()) == 0;
#endif
}

void makeFile(const juce::File& file)
{
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    ASSERT_TRUE(file.replaceWithText("x"));
}
} // namespace

// The search must find what the framework's recursive search (links followed, no cycles) finds, in the
// same order: the profile scan logs and loads in that order.
TEST(FileSearch, FindsWhatTheFrameworkSearchFindsInTheSameOrder)
{
    testsupport::TempRoots roots;
    const auto root = roots.root().getChildFile("library");
    for (const auto* name : {"a.csv", "b.txt", "C.CSV", ".hidden.csv", "csv", ".hidden folder/z.csv",
                             "sub/x.csv", "sub/deeper/y.csv", "folder.csv/w.csv", "locked/l.csv",
                             "list only/n.csv", "list only/sub.csv/m.csv"})
        makeFile(root.getChildFile(name));

    // Removed at the end: the temporary root's clean-up follows linked folders.
    juce::Array<juce::File> links;
    if (!testsupport::onWindows)
    {
        const auto sub = root.getChildFile("sub");
        links = {sub.getChildFile("back up"), root.getChildFile("relative link"),
                 root.getChildFile("absolute link"), sub.getChildFile("deeper/to the top")};
        ASSERT_TRUE(makeLinkWithTarget("..", sub.getChildFile("back up")));
        ASSERT_TRUE(makeLinkWithTarget("sub", root.getChildFile("relative link")));
        ASSERT_TRUE(
            testsupport::makeSymbolicLink(sub.getChildFile("deeper"), root.getChildFile("absolute link")));
        ASSERT_TRUE(testsupport::makeSymbolicLink(root, sub.getChildFile("deeper/to the top")));
        ASSERT_TRUE(
            testsupport::makeSymbolicLink(root.getChildFile("none"), root.getChildFile("dangling.csv")));
        ASSERT_TRUE(testsupport::makeSymbolicLink(root.getChildFile("a.csv"), root.getChildFile("link.csv")));
        ASSERT_TRUE(testsupport::makeFifo(root.getChildFile("pipe.csv")));
        // A name of dots only is never searched; Windows takes trailing dots off a name.
        makeFile(root.getChildFile(".../in only dots.csv"));
    }

    const testsupport::UnreadableFile locked(root.getChildFile("locked"));
    // Listed but not searchable: the status of what it lists cannot be read.
    const auto listOnly = root.getChildFile("list only");
    if (!testsupport::onWindows)
    {
        ASSERT_TRUE(testsupport::setPermissionBits(listOnly, 0444));
    }

    const auto found = pathsOf(platform::findFilesBelow(root, "*.csv"));
    const auto expected = pathsOf(
        root.findChildFiles(juce::File::findFiles, true, "*.csv", juce::File::FollowSymlinks::noCycles));

    if (!testsupport::onWindows)
    {
        EXPECT_TRUE(testsupport::setPermissionBits(listOnly, 0755));
    }

    EXPECT_EQ(found, expected);
    for (const auto* name :
         {"a.csv", ".hidden.csv", ".hidden folder/z.csv", "sub/deeper/y.csv", "folder.csv/w.csv"})
        EXPECT_TRUE(found.contains(root.getChildFile(name).getFullPathName())) << name;
    EXPECT_FALSE(found.contains(root.getChildFile("b.txt").getFullPathName()));

    // Several patterns, as the framework takes them.
    EXPECT_EQ(pathsOf(platform::findFilesBelow(root, "*.txt; csv")),
              pathsOf(root.findChildFiles(juce::File::findFiles, true, "*.txt; csv",
                                          juce::File::FollowSymlinks::noCycles)));
    EXPECT_TRUE(platform::findFilesBelow(root.getChildFile("missing"), "*.csv").isEmpty());

    for (const auto& link : links)
        EXPECT_TRUE(link.deleteFile());
}
