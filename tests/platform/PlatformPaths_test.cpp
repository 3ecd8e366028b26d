/*
 * Tests the platform path helpers. resolveProgramPath maps paths in the common program-data form
 * onto the test's common folder, the getters find the common and user data folders, and
 * makeSafeFileName turns outside names into one safe path component. The owner-only temp folder
 * and writeOwnerOnlyFile are also tested, as is SiblingTemporaryFile, which writes beside a target
 * and then replaces it. TempRoots sets up the temporary home, config, temp and program-data roots
 * that the expected values are built from.
 */
#include "platform/PlatformPaths.h"
#include "platform/PrivateTempFolder.h"
#include "platform/SiblingTemporaryFile.h"
#include "support/PosixOnly.h"
#include "support/TempRoots.h"

#include <gtest/gtest.h>
#include <utility>

#if !JUCE_WINDOWS
#include <unistd.h>
#endif

TEST(PlatformPaths, ProgramDataPathsMapOntoTheCommonFolder)
{
    testsupport::TempRoots roots;
    const auto common = roots.programData();

    struct Case
    {
        const char* input;
        juce::File expected;
        const char* windowsLacks = nullptr;
    };
    // The drive letter and the folder name match without regard to case, and either slash works.
    // The prefix has to match whole components, so ProgramDataX and another drive give an empty
    // File, as do relative and empty paths. An absolute POSIX path passes through as it is.
    const Case cases[] = {
        {"C:/ProgramData/Corvane/shared/preset/Kavo/full/User/AUTO",
         common.getChildFile("Corvane/shared/preset/Kavo/full/User/AUTO")},
        {"C:\\ProgramData\\Corvane\\shared", common.getChildFile("Corvane/shared")},
        {"c:/programdata/Corvane", common.getChildFile("Corvane")},
        {"C:/ProgramData", common},
        {"C:/ProgramData/", common},
        {"C:/ProgramDataX/Corvane", {}},
        {"D:/ProgramData/Corvane", {}},
        {"relative/path", {}},
        {"", {}},
        {"/var/tmp/x", juce::File("/var/tmp/x"), "a path without a drive names no folder on Windows"},
    };

    // Cases marked for Windows are skipped there and reported through leaveOutOnWindows.
    for (const auto& c : cases)
        if (!testsupport::leaveOutOnWindows(c.input, c.windowsLacks))
        {
            EXPECT_EQ(platform::resolveProgramPath(c.input), c.expected) << c.input;
        }

    // The shared data folder is a fixed two-level path beneath the common folder.
    EXPECT_EQ(platform::getSharedDataFolder(), common.getChildFile("Corvane/shared"));
}

TEST(PlatformPaths, CommonFolderFallsBackToXdgDataThenHome)
{
    KAVO_SKIP_ON_WINDOWS(
        "Windows asks the shell for its common folder (see CommonFolderIsTheShellsProgramData)");
    testsupport::TempRoots roots;
    ::unsetenv("KAVO_PROGRAMDATA");
    // Once the override variable is unset, the common folder is the home folder's .local/share
    // under the test roots.
    EXPECT_EQ(platform::getCommonAppDataFolder(), roots.home().getChildFile(".local/share"));

    ::unsetenv("XDG_DATA_HOME");
    // With XDG_DATA_HOME unset as well, the fallback is still home's .local/share.
    EXPECT_EQ(platform::getCommonAppDataFolder(), roots.home().getChildFile(".local/share"));

    ::setenv("XDG_DATA_HOME", "not/absolute", 1);
    // A relative XDG_DATA_HOME is ignored, and the home fallback is used as if the variable were
    // unset.
    EXPECT_EQ(platform::getCommonAppDataFolder(), roots.home().getChildFile(".local/share"));
}

TEST(PlatformPaths, UserFolderFollowsXdgConfigHome)
{
    testsupport::TempRoots roots;
    // The user folder is the config root that TempRoots provides.
    EXPECT_EQ(platform::getUserAppDataFolder(), roots.config());
}

#if JUCE_WINDOWS
TEST(PlatformPaths, CommonFolderIsTheShellsProgramData)
{
    testsupport::TempRoots roots;
    ::unsetenv("KAVO_PROGRAMDATA");
    // With the override gone, Windows uses the real shell folder, so the expected values here are
    // absolute.
    EXPECT_EQ(platform::getCommonAppDataFolder().getFullPathName(), "C:\\ProgramData");
    EXPECT_EQ(platform::getSharedDataFolder().getFullPathName(), "C:\\ProgramData\\Corvane\\shared");
    EXPECT_EQ(platform::resolveProgramPath("C:/ProgramData/Corvane/shared/preset/Kavo/full/User/AUTO")
                  .getFullPathName(),
              "C:\\ProgramData\\Corvane\\shared\\preset\\Kavo\\full\\User\\AUTO");
}

TEST(PlatformPaths, UserFolderIsAppDataElseTheShellsFolder)
{
    testsupport::TempRoots roots;
    EXPECT_EQ(platform::getUserAppDataFolder(), roots.config());

    ::unsetenv("APPDATA");
    // After APPDATA is unset, the user folder must equal this shell location, which is checked
    // first to be the roaming folder.
    const auto shellFolder = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
    EXPECT_TRUE(shellFolder.getFullPathName().endsWith("\\AppData\\Roaming"))
        << shellFolder.getFullPathName();
    EXPECT_EQ(platform::getUserAppDataFolder(), shellFolder);
}
#endif

TEST(PlatformPaths, OutsideNamesBecomeOneSafeComponent)
{
    const juce::File folder("/tmp/kavo-safe-names");
    // Every name, including traversal attempts, dot names, an empty name and ones with both kinds
    // of separator, must become a non-empty component. It may not start with a dot or hold a
    // slash, so it stays inside the folder once joined.
    for (const auto* name :
         {"../../etc/passwd", "..", ".", "", "a/b\\c", "test: 1 <2>", ".hidden", "normal name"})
    {
        const auto safe = platform::makeSafeFileName(name);
        EXPECT_FALSE(safe.isEmpty()) << name;
        EXPECT_FALSE(safe.containsAnyOf("/\\")) << name;
        EXPECT_FALSE(safe.startsWithChar('.')) << name;
        EXPECT_TRUE(platform::isInsideFolder(folder.getChildFile(safe), folder)) << name;
    }
    EXPECT_EQ(platform::makeSafeFileName("normal name"), "normal name");

    // Trailing dots and spaces are removed. A reserved device name gains a leading underscore
    // whatever its case and even with an extension, while COM10 and Console are not reserved and
    // stay as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"trailing. . ", "trailing"}, {"CON", "_CON"},        {"nul.txt", "_nul.txt"}, {"com1", "_com1"},
        {"COM10", "COM10"},           {"Console", "Console"}, {"Test 1", "Test 1"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(platform::makeSafeFileName(name), expected) << name;
    // isInsideFolder itself rejects a path that climbs out through "..".
    EXPECT_FALSE(platform::isInsideFolder(folder.getChildFile("../x"), folder));
}

TEST(PlatformPaths, SafeNamesAreCutByBytesAndCarryNoControlCharacters)
{
    const juce::String twoByteChar = juce::String::charToString((juce::juce_wchar) 0xe9);     // é
    const juce::String fourByteChar = juce::String::charToString((juce::juce_wchar) 0x1f600); // emoji
    struct Case
    {
        const char* what;
        juce::String name;
        juce::String expected;
    };
    // Each control character becomes one space, so CR LF followed by a tab gives three spaces.
    // Names are cut to maxSafeFileNameBytes of UTF-8 and only at character boundaries: with
    // two-byte or four-byte characters, the limit divided by 2 or 4 (rounded down) whole
    // characters remain.
    const Case cases[] = {
        {"line breaks and tabs", "Test\n1\r\n\tleft", "Test 1   left"},
        {"other control characters",
         juce::String("a") + juce::String::charToString(1) + "b" + juce::String::charToString(0x7f) + "c",
         "a b c"},
        {"a 200-byte name stays whole", juce::String::repeatedString("n", 200),
         juce::String::repeatedString("n", 200)},
        {"ASCII cut at the limit", juce::String::repeatedString("x", 300),
         juce::String::repeatedString("x", (int) platform::maxSafeFileNameBytes)},
        {"two-byte characters cut on a boundary", juce::String::repeatedString(twoByteChar, 200),
         juce::String::repeatedString(twoByteChar, (int) platform::maxSafeFileNameBytes / 2)},
        {"four-byte characters cut on a boundary", juce::String::repeatedString(fourByteChar, 100),
         juce::String::repeatedString(fourByteChar, (int) platform::maxSafeFileNameBytes / 4)},
    };
    for (const auto& c : cases)
    {
        const auto safe = platform::makeSafeFileName(c.name);
        EXPECT_EQ(safe, c.expected) << c.what;
        // However the cut falls, the UTF-8 size never exceeds the limit.
        EXPECT_LE(safe.getNumBytesAsUTF8(), platform::maxSafeFileNameBytes) << c.what;
    }
}

TEST(PrivateTempFolder, IsOwnerOnlyAndFilesAreWrittenOwnerOnly)
{
    testsupport::TempRoots roots;
    const auto folder = platform::getPrivateTempFolder();
    ASSERT_TRUE(folder.isDirectory());
#if JUCE_WINDOWS
    // The user's own temporary folder (TMP), which only its owner can read.
    EXPECT_EQ(folder, roots.temp());
#else
    // On POSIX the folder is a child of the temp root, named with the user's numeric id.
    EXPECT_TRUE(folder.isAChildOf(roots.temp()));
    EXPECT_EQ(folder.getFileName(), "kavo-" + juce::String((int) ::getuid()));
#endif
    // Only the owner may read, write or enter the folder.
    EXPECT_TRUE(testsupport::hasPermissionBits(folder, 0700));

    const auto file = folder.getChildFile("body.json");
    ASSERT_TRUE(platform::writeOwnerOnlyFile(file, "{\"a\":1}"));
    EXPECT_EQ(file.loadFileAsString(), "{\"a\":1}");
    EXPECT_TRUE(testsupport::hasPermissionBits(file, 0600));
    ASSERT_TRUE(platform::writeOwnerOnlyFile(file, "{}"));
    // Rewriting with a shorter text leaves only the new text, with no tail of the old one.
    EXPECT_EQ(file.loadFileAsString(), "{}") << "rewritten whole";

    // A loose folder left by someone is tightened.
    if (testsupport::setPermissionBits(folder, 0755))
    {
        EXPECT_EQ(platform::getPrivateTempFolder(), folder);
        EXPECT_TRUE(testsupport::hasPermissionBits(folder, 0700));
    }
}

TEST(PrivateTempFolder, RefusesALinkInItsPlace)
{
    KAVO_SKIP_ON_WINDOWS("the user's temporary folder itself is used on Windows: no folder of ours to plant");
#if !JUCE_WINDOWS
    testsupport::TempRoots roots;
    const auto elsewhere = roots.root().getChildFile("elsewhere");
    ASSERT_TRUE(elsewhere.createDirectory());
    const auto expected = roots.temp().getChildFile("kavo-" + juce::String((int) ::getuid()));
    // A symbolic link is planted at the exact name the private folder would take.
    ASSERT_TRUE(testsupport::makeSymbolicLink(elsewhere, expected));

    // When a link occupies the name, the folder is refused and an empty File is returned instead
    // of the link's target.
    EXPECT_EQ(platform::getPrivateTempFolder(), juce::File());
#endif
}

TEST(PrivateTempFolder, OwnerOnlyWriteDoesNotFollowALink)
{
    KAVO_SKIP_ON_WINDOWS(testsupport::noSymbolicLinksOnWindows);
    testsupport::TempRoots roots;
    const auto target = roots.root().getChildFile("target.txt");
    ASSERT_TRUE(target.replaceWithText("keep"));
    const auto link = roots.temp().getChildFile("link.txt");
    ASSERT_TRUE(testsupport::makeSymbolicLink(target, link));

    // Writing through a link must fail and leave the target's text as it was.
    EXPECT_FALSE(platform::writeOwnerOnlyFile(link, "overwrite"));
    EXPECT_EQ(target.loadFileAsString(), "keep");
}

TEST(SiblingTemporaryFile, ReplacesTheTargetOrLeavesNothingBehind)
{
    testsupport::TempRoots roots;
    const auto target = roots.root().getChildFile("preset.yaml");
    ASSERT_TRUE(target.replaceWithText("old"));

    {
        // The temporary file is a hidden, dot-prefixed sibling in the target's folder, so
        // replacing the target later stays within that folder.
        platform::SiblingTemporaryFile unused(target);
        ASSERT_TRUE(unused.getFile().replaceWithText("half written"));
        EXPECT_EQ(unused.getFile().getParentDirectory(), target.getParentDirectory());
        EXPECT_TRUE(unused.getFile().getFileName().startsWithChar('.'));
    }
    EXPECT_EQ(target.loadFileAsString(), "old");
    // The count includes hidden files, so a count of one proves the unused temporary file was
    // removed when it went out of scope.
    EXPECT_EQ(roots.root().getNumberOfChildFiles(juce::File::findFiles, "*"), 1);

    // Two temporary files for the same target get distinct names, so neither can clobber the
    // other.
    platform::SiblingTemporaryFile first(target), second(target);
    EXPECT_NE(first.getFile(), second.getFile());
    ASSERT_TRUE(first.getFile().replaceWithText("new"));
    EXPECT_TRUE(first.replaceTarget());
    EXPECT_EQ(target.loadFileAsString(), "new");
    // A temporary file never written to cannot replace the target, so the target keeps the text
    // the first file gave it.
    EXPECT_FALSE(second.replaceTarget()); // nothing was written to it
}
