/*
 * Checks how MainComponent keeps the hasShownPresetGeneratorAlert flag in warning_states.json
 * inside a companion folder of the per-user config folder. The tests cover where the file lives,
 * how loadWarningStates treats each kind of file it may find, and how saveWarningStates writes,
 * fails and refuses to fall back to the file-system root. Each case checks both the flag left on
 * the window and the lines caught by a LogCapture.
 */
#include "support/LogCapture.h"
#include "support/MainComponentHarness.h"
#include "support/PosixOnly.h"
#include "support/UnwritableFolder.h"

#include <gtest/gtest.h>

namespace
{
class WarningStates : public ::testing::Test
{
protected:
    testsupport::MainComponentHarness harness;
    MainComponent& window = harness.component();

    // Builds the expected path from the harness's config root, to compare with the one
    // MainComponent works out for itself.
    juce::File file() const
    {
        return harness.roots.config().getChildFile(".kavo_studio_companion/warning_states.json");
    }

    // Reads raw bytes, so the exact line endings are compared.
    static juce::String bytesOf(const juce::File& f)
    {
        juce::MemoryBlock block;
        f.loadFileAsData(block);
        return block.toString();
    }
};

TEST_F(WarningStates, TheFileLivesInTheCompanionFolderOfTheUsersConfigFolder)
{
    EXPECT_EQ(MainComponent::getWarningStatesFile(), file());
}

TEST_F(WarningStates, LoadingEachKindOfFile)
{
    const struct
    {
        const char* name;
        std::function<void(const juce::File&)> prepare;
        // The flag is set to this before loading. Where it differs from expectedFlag the file must
        // have changed it, as in the false case, which starts true. Where they match, the case
        // checks that a failed or empty read left it alone.
        bool initialFlag;
        bool expectedFlag;
        const char* expectedLine; // nullptr: nothing logged after reading; "%file%" stands for the path
        // Names why a case is left out on Windows; nullptr runs it everywhere.
        const char* windowsLacks = nullptr;
    } cases[] = {
        {"missing", [](const juce::File&) {}, false, false, "No saved warning states found"},
        {"a folder of that name", [](const juce::File& f) { f.createDirectory(); }, false, false,
         "No saved warning states found"},
        {"true", [](const juce::File& f) { f.replaceWithText("{\"hasShownPresetGeneratorAlert\": true}"); },
         false, true, "Loaded hasShownPresetGeneratorAlert: true"},
        {"false",
         [](const juce::File& f)
         { f.replaceWithText("{\r\n  \"hasShownPresetGeneratorAlert\": false\r\n}"); },
         true, false, "Loaded hasShownPresetGeneratorAlert: false"},
        {"a non-zero number",
         [](const juce::File& f) { f.replaceWithText("{\"hasShownPresetGeneratorAlert\": 2}"); }, false, true,
         "Loaded hasShownPresetGeneratorAlert: true"},
        {"only other keys", [](const juce::File& f) { f.replaceWithText("{\"somethingElse\": true}"); },
         false, false, nullptr},
        {"invalid JSON", [](const juce::File& f) { f.replaceWithText("{hasShown"); }, false, false,
         "Failed to parse warning states data"},
        {"an array", [](const juce::File& f) { f.replaceWithText("[true]"); }, false, false,
         "Failed to parse warning states data"},
        {"empty", [](const juce::File& f) { f.replaceWithText(""); }, false, false,
         "Failed to parse warning states data"},
        // Not waited on, not read without end.
        {"a FIFO", [](const juce::File& f) { testsupport::makeFifo(f); }, true, true,
         "Cannot read warning states: %file%: is not a regular file", testsupport::noSpecialFilesOnWindows},
        {"a link to /dev/zero",
         [](const juce::File& f) { juce::File("/dev/zero").createSymbolicLink(f, true); }, true, true,
         "Cannot read warning states: %file%: is not a regular file", testsupport::noSpecialFilesOnWindows},
    };

    for (const auto& testCase : cases)
    {
        if (testsupport::leaveOutOnWindows(testCase.name, testCase.windowsLacks))
            continue;
        // The folder is wiped and made again for each case, so nothing from the previous case
        // remains.
        file().getParentDirectory().deleteRecursively();
        file().getParentDirectory().createDirectory();
        testCase.prepare(file());

        testsupport::LogCapture log;
        window.hasShownPresetGeneratorAlert = testCase.initialFlag;
        window.loadWarningStates();

        EXPECT_EQ(window.hasShownPresetGeneratorAlert, testCase.expectedFlag) << testCase.name;
        // The expected line must be the only one logged, so any extra logging fails the case.
        if (testCase.expectedLine != nullptr)
            EXPECT_EQ(log.lines(),
                      std::vector<juce::String>{
                          juce::String(testCase.expectedLine).replace("%file%", file().getFullPathName())})
                << testCase.name;
        else
            EXPECT_TRUE(log.lines().empty()) << testCase.name;
    }
}

TEST_F(WarningStates, SavingWritesThreeCrlfLinesOwnerOnlyThroughATemporaryFile)
{
    // True is saved first and then false, so the second pass also checks that saving over an
    // existing file works.
    for (const bool flag : {true, false})
    {
        testsupport::LogCapture log;
        window.hasShownPresetGeneratorAlert = flag;
        window.saveWarningStates();

        EXPECT_TRUE(log.contains("Warning states saved successfully"));
        EXPECT_EQ(bytesOf(file()), juce::String("{\r\n  \"hasShownPresetGeneratorAlert\": ") +
                                       (flag ? "true" : "false") + "\r\n}");

        // Owner read and write only, with no access for group or others.
        EXPECT_TRUE(testsupport::hasPermissionBits(file(), 0600));

        // No temporary file is left beside it.
        EXPECT_EQ(file().getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories |
                                                                    juce::File::ignoreHiddenFiles),
                  1);
        // The first count leaves out hidden entries and this one does not, so a hidden temporary
        // file left behind fails only here.
        EXPECT_EQ(file().getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);

        // And it reads back.
        window.hasShownPresetGeneratorAlert = !flag;
        // Loading with the opposite value in memory proves the saved text parses back to the flag.
        window.loadWarningStates();
        EXPECT_EQ(window.hasShownPresetGeneratorAlert, flag);
    }
}

TEST_F(WarningStates, AFailedSaveKeepsTheOldFileAndIsReported)
{
    window.hasShownPresetGeneratorAlert = true;
    window.saveWarningStates();

    testsupport::LogCapture log;
    {
        // The folder is unwritable only inside this block and is restored before the old file is
        // read below. GTEST_SKIP returns from the test, and the destructors still run.
        testsupport::UnwritableFolder unwritable(file().getParentDirectory());
        if (!unwritable.isEffective())
            GTEST_SKIP() << "the folder cannot be made unwritable here";

        window.hasShownPresetGeneratorAlert = false;
        // This save must fail.
        window.saveWarningStates();
    }

    EXPECT_TRUE(log.contains("Failed to save warning states"));
    EXPECT_FALSE(log.contains("Warning states saved successfully"));
    EXPECT_EQ(bytesOf(file()), "{\r\n  \"hasShownPresetGeneratorAlert\": true\r\n}");
    EXPECT_FALSE(window.hasShownPresetGeneratorAlert); // the new value stays in memory
}

TEST_F(WarningStates, AFolderInTheWayOfTheFileFailsTheSave)
{
    // Creating a file inside the expected path turns that path into a non-empty folder.
    file().getChildFile("keep.txt").create();
    testsupport::LogCapture log;
    window.saveWarningStates();
    EXPECT_TRUE(log.contains("Failed to save warning states"));
    // The failed save leaves the folder in place.
    EXPECT_TRUE(file().isDirectory());
}

TEST_F(WarningStates, NothingIsWrittenAtTheRootWhenThePerUserFolderCannotBeFound)
{
#if JUCE_WINDOWS
    const auto rootCompanion = juce::File("C:\\.kavo_studio_companion");
    const auto rootConfigCompanion = juce::File("C:\\.config\\.kavo_studio_companion");
#else
    const auto rootCompanion = juce::File("/.kavo_studio_companion");
    const auto rootConfigCompanion = juce::File("/.config/.kavo_studio_companion");
#endif
    // If a companion folder already sits at the root, the test could not tell its own writes
    // apart, so it stops.
    const bool existedBefore = rootCompanion.exists() || rootConfigCompanion.exists();
    ASSERT_FALSE(existedBefore) << "a companion folder at the root exists already";

    const struct
    {
        const char* name;
        std::function<void()> breakUserFolder;
    } cases[] = {
#if JUCE_WINDOWS
        // %APPDATA% names the root of the drive.
        {"application-data folder is the drive root", [] { ::setenv("APPDATA", "C:\\", 1); }},
#else
        // The per-user folder configured as the file-system root.
        {"config folder is the root",
         [this] {
             // Writes a user-dirs.dirs into the config root that names the root folder as the
             // config home.
             harness.roots.config().getChildFile("user-dirs.dirs").replaceWithText("XDG_CONFIG_HOME=\"/\"\n");
         }},
        // No home folder at all: the platform would fall back to "/.config".
        {"no home folder", [] { ::setenv("HOME", "", 1); }},
#endif
    };

    // Kept before the cases so each one can put HOME back.
    const auto home = harness.roots.home().getFullPathName();
    for (const auto& testCase : cases)
    {
        testCase.breakUserFolder();

        testsupport::LogCapture log;
        window.hasShownPresetGeneratorAlert = true;
        window.saveWarningStates();
        // The load right after the failed save must find nothing, which shows the save left no
        // file where the load looks.
        window.loadWarningStates();

        ::setenv("HOME", home.toRawUTF8(), 1);
        if (testsupport::onWindows)
            ::setenv("APPDATA", harness.roots.config().getFullPathName().toRawUTF8(), 1);
        harness.roots.config().getChildFile("user-dirs.dirs").deleteFile();

        // With HOME, APPDATA and user-dirs.dirs put back, the path must resolve to the harness
        // folder again, so the next case starts from a working setup.
        EXPECT_EQ(MainComponent::getWarningStatesFile(), file()) << testCase.name;
        EXPECT_TRUE(log.contains("Failed to save warning states")) << testCase.name;
        EXPECT_TRUE(log.contains("No saved warning states found")) << testCase.name;
        EXPECT_FALSE(rootCompanion.exists()) << testCase.name;
        EXPECT_FALSE(rootConfigCompanion.exists()) << testCase.name;

        // Clean up if the guard ever fails, so the machine is left as it was.
        rootCompanion.deleteRecursively();
        rootConfigCompanion.deleteRecursively();
    }
}
} // namespace
