/*
 * Tests savePresetFile, which writes a preset either to the named file in the AUTO folder or to a
 * given target. Bracket keys become parenthesis keys, and the keys of a full preset are reduced to
 * the full key list. A failed save returns an empty path and logs why. Replacing a file must keep
 * the previous content when a write fails, is cut short or is killed. It must leave no temporary
 * file behind and must keep the file's permission bits. toBracketForm builds the bracket keys of a
 * composed preset from the full list, and one test checks that convertParameterKey inverts it.
 */
#include "platform/ChildProcessRunner.h"
#include "platform/SiblingTemporaryFile.h"
#include "presets/FactoryPresetCatalog.h"
#include "presets/PresetFormatConverter.h"
#include "presets/PresetUtilities.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/PosixOnly.h"
#include "support/PresetFileText.h"
#include "support/ProcessHelpers.h"
#include "support/TempRoots.h"
#include "support/UnwritableFolder.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::dataKeysOf;

// The bracket form the catalog and composed presets use, for a parenthesis key of the full list.
juce::String toBracketForm(const juce::String& key)
{
    // Keys without parentheses are written the same way in both forms.
    if (!key.containsChar('('))
        return key;
    const auto stem = key.upToFirstOccurrenceOf("(", false, false);
    const auto inside = key.fromFirstOccurrenceOf("(", false, false).upToLastOccurrenceOf(")", false, false);
    juce::StringArray parts;
    // Effect keys separate their indices with commas, the rest with dots. For example,
    // "band_param(cr.B5.P2)" splits into cr, B5, P2 and becomes "band_param[cr][5][2]".
    parts.addTokens(inside, stem.startsWith("cnv_fx") ? "," : ".", {});
    juce::String bracket = stem;
    for (auto part : parts)
    {
        // trimCharactersAtStart drops any leading 'B' or 'P' characters, which turns "B5" into "5"
        // and leaves group names such as "cr" untouched.
        if (stem == "cv_band_freq" || stem == "band_param")
            part = part.trimCharactersAtStart("BP");
        bracket << "[" << part << "]";
    }
    return bracket;
}

struct PresetSaving : ::testing::Test
{
    testsupport::TempRoots roots;
    // Expected home of AUTO files under the temporary shared root; the tests count its children to
    // find leftover temporaries.
    juce::File autoFolder = roots.shared().getChildFile("preset/Kavo/full/User/AUTO");

    static PresetParameters composedFullPreset()
    {
        PresetParameters preset;
        // Each full-list key gets a distinct value, so a value written under the wrong key shows
        // up as a mismatch.
        for (const auto& key : PresetUtilities::getFullPresetParameterKeys())
            preset[toBracketForm(key)] = "v" + juce::String(preset.size());
        // Keys a composed preset carries that no file receives.
        preset["operating_mode"] = "MS";
        preset["flt_size"] = "8192";
        preset["color"] = "x";
        preset["plock"] = "Test/Test Mix Lock 01";
        preset["cnv_tf0_p0[0]"] = "0.5";
        return preset;
    }
};
} // namespace

TEST(PresetSavingHelpers, BracketFormHelperInvertsTheConversion)
{
    for (const auto& key : PresetUtilities::getFullPresetParameterKeys())
        ASSERT_EQ(PresetFormatConverter::convertParameterKey(toBracketForm(key)), key) << toBracketForm(key);
}

TEST_F(PresetSaving, ComposedFullPresetGoesToTheAutoFileInFileForm)
{
    ASSERT_FALSE(autoFolder.exists());
    // The AUTO folder does not exist beforehand, so the save must create it.
    EXPECT_EQ(PresetUtilities::getAutoPresetFile("AUTO_A"), autoFolder.getChildFile("AUTO_A.yaml"));

    testsupport::LogCapture log;
    const auto path = PresetUtilities::savePresetFile(composedFullPreset(), "AUTO_A", juce::File(),
                                                      "Randomized preset with selected subpresets",
                                                      "random,subpresets", "full");
    const auto file = autoFolder.getChildFile("AUTO_A.yaml");
    ASSERT_EQ(path, file.getFullPathName());
    EXPECT_TRUE(log.contains("Preset saved successfully: " + path));

    const auto text = file.loadFileAsString();
    // The written text uses only LF line ends, quotes header strings, ends with the package line
    // and contains no bracket keys.
    EXPECT_FALSE(text.containsChar('\r'));
    EXPECT_TRUE(text.endsWith("  package: ''\n"));
    EXPECT_TRUE(text.contains("\n  id: full\n"));
    EXPECT_TRUE(text.contains("\n  tags: 'random,subpresets'\n"));
    EXPECT_TRUE(text.contains("\n  notes: 'Randomized preset with selected subpresets'\n"));
    EXPECT_FALSE(text.containsChar('['));

    // Exactly the full key list, in order, with the preset's own values.
    EXPECT_EQ(dataKeysOf(text), PresetUtilities::getFullPresetParameterKeys());
    // A bracket key of the preset must land under its parenthesis key with its own value.
    const auto data = PresetFormatConverter::parsePresetContent(text);
    EXPECT_EQ(data.at("hc_on"), composedFullPreset().at("hc_on"));
    EXPECT_EQ(data.at("ht_profile_loc(0)"), composedFullPreset().at("ht_profile_loc[0]"));
    EXPECT_EQ(data.at("band_param(cr.B5.P2)"), composedFullPreset().at("band_param[cr][5][2]"));
}

TEST_F(PresetSaving, FactoryStartupPresetGivesExactlyTheFullKeyList)
{
    // Only keys that reach the file are compared. The final check makes sure at least one
    // converted band key is among them.
    const auto startup = FactoryPresetCatalog::getFullPresets().at("0_STARTUP_WIDEBAND");
    const auto path = PresetUtilities::savePresetFile(startup, "Startup", {}, {}, {}, "full");
    ASSERT_TRUE(path.isNotEmpty());

    const auto text = juce::File(path).loadFileAsString();
    EXPECT_FALSE(text.containsChar('\r'));
    EXPECT_FALSE(text.containsChar('['));
    EXPECT_EQ(dataKeysOf(text), PresetUtilities::getFullPresetParameterKeys());

    // Every value the factory preset holds for a written key reaches the file unchanged.
    const auto data = PresetFormatConverter::parsePresetContent(text);
    for (const auto& [key, value] : startup)
    {
        const auto fileKey = PresetFormatConverter::convertParameterKey(key);
        if (data.count(fileKey) == 1)
        {
            EXPECT_EQ(data.at(fileKey), value) << key;
        }
    }
    EXPECT_EQ(data.at("num_band(ref)"), startup.at("num_band[ref]"));
}

TEST_F(PresetSaving, MissingConvolutionKeysTakeTheirDefaults)
{
    // The file holds the two non-convolution keys given plus 417 convolution entries, cnv_glob_on
    // among them. Keys the preset lacks take their defaults, while the given cnv_on[1] keeps "ON".
    const PresetParameters preset{{"hc_on", "ON"}, {"num_band[ref]", "2"}, {"cnv_on[1]", "ON"}};
    const auto path = PresetUtilities::savePresetFile(preset, "AUTO_B", {}, {}, {}, "full");
    ASSERT_TRUE(path.isNotEmpty());

    const auto data = PresetFormatConverter::parsePresetContent(juce::File(path).loadFileAsString());
    EXPECT_EQ(data.size(), 2u + 417u);
    EXPECT_EQ(data.at("cnv_on(1)"), "ON");
    EXPECT_EQ(data.at("cnv_on(0)"), "OFF");
    EXPECT_EQ(data.at("cnv_glob_on"), "OFF");
    EXPECT_EQ(data.at("cnv_fx_tf1_p(3,hrtf,5)"), "0.699180");
}

TEST_F(PresetSaving, SubPresetMatchesTheConverterText)
{
    // Both writers give the same text for the same preset; only the line ends differ.
    const PresetParameters preset{{"lim_drive", "5.5"}, {"hc_on", "ON"}};
    const auto target = roots.shared().getChildFile("preset/Kavo/sub/limiter/Mine.yaml");
    // The name "ignored" plays no part because a target file is given.
    const auto path =
        PresetUtilities::savePresetFile(preset, "ignored", target, "I'd like it", "mine", "limiter");
    ASSERT_EQ(path, target.getFullPathName());
    EXPECT_EQ(target.loadFileAsString(),
              PresetFormatConverter::generatePresetContent(preset, "I'd like it", "mine", "limiter"));
}

TEST_F(PresetSaving, SavingTwiceReplacesTheFile)
{
    const auto file = autoFolder.getChildFile("AUTO_A.yaml");
    // The second save must replace the file, not append to it: "general:" occurs only once.
    ASSERT_TRUE(PresetUtilities::savePresetFile(composedFullPreset(), "AUTO_A", {}, "first", {}, "full")
                    .isNotEmpty());
    ASSERT_TRUE(
        PresetUtilities::savePresetFile({{"hc_on", "OFF"}}, "AUTO_A", {}, "second", {}, "full").isNotEmpty());

    const auto text = file.loadFileAsString();
    EXPECT_EQ(text, PresetFormatConverter::generatePresetContent({{"hc_on", "OFF"}}, "second", {}, "full"));
    EXPECT_EQ(text.indexOf("general:"), text.lastIndexOf("general:"));
    // No temporary file is left behind.
    EXPECT_EQ(autoFolder.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F(PresetSaving, FailedSaveReportsFailureAndKeepsThePreviousFile)
{
    const auto file = autoFolder.getChildFile("AUTO_A.yaml");
    const auto firstPath = PresetUtilities::savePresetFile({{"hc_on", "ON"}}, "AUTO_A", {}, {}, {}, "full");
    ASSERT_EQ(firstPath, file.getFullPathName());
    const auto before = file.loadFileAsString();

    // Skipped when the folder cannot be made unwritable. Otherwise the save must fail before
    // touching the existing file.
    testsupport::UnwritableFolder locked(autoFolder);
    if (!locked.isEffective())
        GTEST_SKIP() << "cannot make a folder unwritable here";

    testsupport::LogCapture log;
    EXPECT_EQ(PresetUtilities::savePresetFile({{"hc_on", "OFF"}}, "AUTO_A", {}, {}, {}, "full"), "");
    EXPECT_TRUE(log.contains("Failed to create output stream for: " + file.getFullPathName()));
    EXPECT_EQ(file.loadFileAsString(), before);
}

TEST_F(PresetSaving, WriteFailingPartWayKeepsThePreviousFile)
{
    // The first file, a small base preset, fits under the limit. The full preset does not, so the
    // replacement write fails part-way, and neither the old file nor the folder's single child may
    // change.
    KAVO_SKIP_ON_WINDOWS(testsupport::noFileSizeLimitOnWindows);
    const auto file = autoFolder.getChildFile("AUTO_A.yaml");
    ASSERT_TRUE(
        PresetUtilities::savePresetFile({{"smooth", "0.5"}}, "AUTO_A", {}, {}, {}, "base").isNotEmpty());

    const auto before = file.loadFileAsString();
    ASSERT_LT(before.getNumBytesAsUTF8(), 4096u);

    testsupport::LogCapture log;
    juce::String path;
    {
        // Like a full disk: the full preset (about 25 kB) cannot be written completely.
        testsupport::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.isActive());
        path = PresetUtilities::savePresetFile(composedFullPreset(), "AUTO_A", {}, {}, {}, "full");
    }
    EXPECT_EQ(path, "");
    EXPECT_TRUE(log.contains("Failed to save preset: " + file.getFullPathName()));
    EXPECT_EQ(file.loadFileAsString(), before);
    EXPECT_EQ(autoFolder.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1);
}

// Two ways the target cannot be written: a file standing where the parent folder must go, and a
// non-empty folder with the target's own name, whose contents must survive.
TEST_F(PresetSaving, UnusableTargetsReturnEmpty)
{
    // A folder that cannot be created, because a file stands where it should be.
    const auto blocker = roots.shared().getChildFile("preset/Kavo/full/User/Blocker");
    blocker.getParentDirectory().createDirectory();
    blocker.replaceWithText("not a folder");
    const auto underFile = blocker.getChildFile("X.yaml");
    {
        testsupport::LogCapture log;
        EXPECT_EQ(PresetUtilities::savePresetFile({}, "X", underFile, {}, {}, "full"), "");
        EXPECT_TRUE(log.contains("Failed to create directory: " + blocker.getFullPathName()));
    }

    // A non-empty folder of the target's name is left as it is.
    const auto folderTarget = autoFolder.getChildFile("Folder.yaml");
    folderTarget.getChildFile("keep.txt").create();
    {
        testsupport::LogCapture log;
        EXPECT_EQ(PresetUtilities::savePresetFile({}, "Folder", {}, {}, {}, "full"), "");
        EXPECT_TRUE(log.contains("Failed to create output stream for: " + folderTarget.getFullPathName()));
    }
    EXPECT_TRUE(folderTarget.getChildFile("keep.txt").existsAsFile());
}

TEST_F(PresetSaving, AutoFileNamesStayInsideTheAutoFolder)
{
    // Names containing separators, dot-dots or nothing at all must still give a ".yaml" file
    // directly in the AUTO folder.
    for (const auto* name : {"../../escape", "a/b", "..", ""})
    {
        const auto file = PresetUtilities::getAutoPresetFile(name);
        EXPECT_EQ(file.getParentDirectory(), autoFolder) << name;
        EXPECT_TRUE(file.getFileName().endsWith(".yaml")) << name;
    }
    EXPECT_EQ(PresetUtilities::getAutoPresetFile("Preset_3-7").getFileName(), "Preset_3-7.yaml");
}

// Runs only as the child process of KilledSaveLeavesNoTemporaryFileAfterTheNextSave: starts writing the
// replacement of a preset file the way a save does and is killed half-way.
TEST(PresetSavingKilled, ChildIsKilledWhileWriting)
{
    const auto targetPath = juce::SystemStats::getEnvironmentVariable("KAVO_KILLED_SAVE_TARGET", {});
    if (targetPath.isEmpty())
        GTEST_SKIP() << "runs only as the child of KilledSaveLeavesNoTemporaryFileAfterTheNextSave";

    // Writes a truncated header into the temporary sibling the way a save does, flushes it so the
    // bytes reach the file, then kills the process so no cleanup code runs.
    platform::SiblingTemporaryFile temporary{juce::File(targetPath)};
    juce::FileOutputStream stream(temporary.getFile());
    stream << "general:\n  scope: shared\n  type: pre";
    stream.flush();
    testsupport::killThisProcess();
}

TEST_F(PresetSaving, KilledSaveLeavesNoTemporaryFileAfterTheNextSave)
{
    const auto file = autoFolder.getChildFile("AUTO_A.yaml");
    ASSERT_TRUE(
        PresetUtilities::savePresetFile({{"hc_on", "ON"}}, "AUTO_A", {}, {}, {}, "full").isNotEmpty());

    ::setenv("KAVO_KILLED_SAVE_TARGET", file.getFullPathName().toRawUTF8(), 1);
    const auto child = platform::ChildProcessRunner::run(
        {juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName(),
         "--gtest_filter=PresetSavingKilled.ChildIsKilledWhileWriting"},
        60000);
    ::unsetenv("KAVO_KILLED_SAVE_TARGET");
    ASSERT_TRUE(testsupport::wasKilled(child)) << child.exitCode;
    // The killed writer left its half-written file.
    ASSERT_EQ(autoFolder.getNumberOfChildFiles(juce::File::findFiles, "*"), 2);

    ASSERT_TRUE(
        PresetUtilities::savePresetFile({{"hc_on", "OFF"}}, "AUTO_A", {}, {}, {}, "full").isNotEmpty());
    EXPECT_EQ(autoFolder.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1);
    EXPECT_EQ(file.loadFileAsString(),
              PresetFormatConverter::generatePresetContent({{"hc_on", "OFF"}}, {}, {}, "full"));
}

TEST_F(PresetSaving, NamesUpToTheFileSystemLimitCanBeSaved)
{
    struct Case
    {
        const char* what;
        juce::String name; // without ".yaml"
    };
    const juce::String twoByteChar = juce::String::charToString((juce::juce_wchar) 0xe9); // é
    // The file system limit is 255 bytes per file name. For example, 125 two-byte characters take
    // 250 bytes, and the 5-byte ".yaml" brings the name to exactly 255.
    const Case cases[] = {
        {"240 ASCII bytes", juce::String::repeatedString("a", 240)},
        {"250 ASCII bytes, 255 with the extension", juce::String::repeatedString("b", 250)},
        {"125 two-byte characters", juce::String::repeatedString(twoByteChar, 125)},
    };

    for (const auto& c : cases)
    {
        const auto target = autoFolder.getChildFile(c.name + ".yaml");
        ASSERT_LE(target.getFileName().getNumBytesAsUTF8(), 255u) << c.what;
        EXPECT_EQ(PresetUtilities::savePresetFile({{"hc_on", "ON"}}, "x", target, {}, {}, "full"),
                  target.getFullPathName())
            << c.what;
        EXPECT_TRUE(target.existsAsFile()) << c.what;
    }
    EXPECT_EQ(autoFolder.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 3);
}

TEST_F(PresetSaving, ReplacingAFileKeepsItsPermissions)
{
    KAVO_SKIP_ON_WINDOWS(testsupport::noPermissionBitsOnWindows);
    const auto file = autoFolder.getChildFile("AUTO_A.yaml");
    ASSERT_TRUE(
        PresetUtilities::savePresetFile({{"hc_on", "ON"}}, "AUTO_A", {}, {}, {}, "full").isNotEmpty());

    // Each mode is set on the file and must still be there after the file is replaced.
    for (const unsigned mode : {0640u, 0664u, 0600u})
    {
        ASSERT_TRUE(testsupport::setPermissionBits(file, mode));
        ASSERT_TRUE(
            PresetUtilities::savePresetFile({{"hc_on", "OFF"}}, "AUTO_A", {}, {}, {}, "full").isNotEmpty());
        EXPECT_TRUE(testsupport::hasPermissionBits(file, mode));
    }
}
