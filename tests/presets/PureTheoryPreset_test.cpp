/*
 * Tests each step of building the Pure Theory preset: choosing a drive category from the
 * critical-range loss, working out the limiter drive from a stored value, a factory limiter file
 * or the drive range, and locating that file. It then tests the whole createPureTheoryPreset run.
 * Those last tests use a fixture with temporary roots, captured logs and scoped composition state,
 * and read back both the written YAML and the progress lines passed to the callback.
 */
#include "presets/CompositionTestSupport.h"
#include "presets/FactoryPresetCatalog.h"
#include "presets/PresetUtilities.h"
#include "support/LogCapture.h"
#include "support/PosixOnly.h"
#include "support/TempRoots.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using compositiontest::ScopedCompositionState;

TEST(PureTheoryCategory, FollowsTheCriticalRangeLoss)
{
    const struct
    {
        float loss;
        int category;
        const char* folder;
        float low, high;
    } cases[] = {{-4.0f, 1, "0-3dBCorr", 0, 3},
                 {3.0f, 1, "0-3dBCorr", 0, 3},
                 {3.01f, 2, "4-7dBCorr", 4, 7},
                 {7.0f, 2, "4-7dBCorr", 4, 7},
                 {7.01f, 3, "7-10dBCorr", 7, 10},
                 {10.0f, 3, "7-10dBCorr", 7, 10},
                 {10.01f, 4, "9-15dBCorr", 9, 15},
                 {12.0f, 4, "9-15dBCorr", 9, 15},
                 {std::numeric_limits<float>::quiet_NaN(), 4, "9-15dBCorr", 9, 15}};

    for (const auto& c : cases)
    {
        const auto category = PresetUtilities::getPureTheoryCategory(c.loss);
        EXPECT_EQ(category.category, c.category) << "loss " << c.loss;
        EXPECT_EQ(category.rangeFolder, c.folder) << "loss " << c.loss;
        EXPECT_EQ(category.driveLow, c.low) << "loss " << c.loss;
        EXPECT_EQ(category.driveHigh, c.high) << "loss " << c.loss;
    }
}

TEST(PureTheoryDrive, StoredDriveOrFactoryFileOrRangeQuarter)
{
    // Each factory file is written under a temporary root, so the cases read fresh files and touch
    // no real presets.
    const testsupport::TempRoots roots;
    const auto folder = roots.root().getChildFile("limiters");
    auto factoryFile = [&](const juce::String& name, const juce::String& text)
    { return testsupport::writeTextFile(folder, name, text); };

    const auto file35 =
        factoryFile("a.yaml", "general:\n  id: limiter\ndata:\n  lim_drive: 3.5\n  lim_on: ON\n");
    // An upper-case key, CRLF line ends and padding around the value still give 6.0.
    const auto file60 = factoryFile("b.yaml", "data:\r\n  LIM_DRIVE:   6.0  \r\n");
    const auto noDriveLine = factoryFile("c.yaml", "data:\n  lim_on: ON\n");
    // Only the first lim_drive line counts: "loud" reads as 0, and the later 9.0 is never used.
    const auto notANumber = factoryFile("d.yaml", "data:\n  lim_drive: loud\n  lim_drive: 9.0\n");
    const auto infinite = factoryFile("e.yaml", "data:\n  lim_drive: inf\n");
    const auto beyondFloat = factoryFile("f.yaml", "data:\n  lim_drive: 1e300\n");
    const auto missing = folder.getChildFile("missing.yaml");
    const auto fifo = folder.getChildFile("pipe.yaml");
    // A FIFO needs POSIX, so on Windows none is made and its case is left out below.
    if (!testsupport::onWindows)
    {
        ASSERT_TRUE(testsupport::makeFifo(fifo));
    }

    // A loss of 5 dB gives category 2, with a drive range of 4 to 7, and every case below uses it.
    const auto category2 = PresetUtilities::getPureTheoryCategory(5.0f);
    const struct
    {
        float stored;
        juce::File file;
        // With no stored drive, the adjustment is a quarter into the range: 4 + (7 − 4) / 4 =
        // 4.75. The final drive is the larger of base and adjustment, so a file drive of 3.5 ends
        // at 4.75 and one of 6.0 stays 6.0. Without a readable drive line, the base is the range
        // low, 4.0. A zero or negative stored drive counts as none.
        float base, adjustment, final;
    } cases[] = {
        {5.2f, file60, 4.7f, 5.2f, 5.2f}, // a stored drive wins; the file is not read
        {0.0f, file35, 3.5f, 4.75f, 4.75f},
        {0.0f, file60, 6.0f, 4.75f, 6.0f},
        {0.0f, missing, 4.0f, 4.75f, 4.75f},
        {0.0f, noDriveLine, 4.0f, 4.75f, 4.75f},
        {0.0f, notANumber, 0.0f, 4.75f, 4.75f},
        {-2.0f, file60, 6.0f, 4.75f, 6.0f},
        // Not numbers either: they read as 0 and never lift the drive.
        {0.0f, infinite, 0.0f, 4.75f, 4.75f},
        {0.0f, beyondFloat, 0.0f, 4.75f, 4.75f},
        // Not read at all, and not waited on: as if missing.
        {0.0f, fifo, 4.0f, 4.75f, 4.75f},
    };

    for (const auto& c : cases)
    {
        // On Windows the FIFO was never created, so its case is skipped rather than failed.
        if (c.file == fifo && testsupport::leaveOutOnWindows("a FIFO", testsupport::noSpecialFilesOnWindows))
            continue;
        const auto drive = PresetUtilities::calculatePureTheoryDrive(category2, c.stored, c.file);
        const auto label = "stored " + juce::String(c.stored) + ", file " + c.file.getFileName();
        EXPECT_FLOAT_EQ(drive.baseDrive, c.base) << label;
        EXPECT_FLOAT_EQ(drive.adjustment, c.adjustment) << label;
        EXPECT_FLOAT_EQ(drive.finalDrive, c.final) << label;
    }
}

// The factory folder is preset/Kavo/sub/limiter/Factory under the shared root, and ".yaml" is
// appended to the name. A name that holds its own folder keeps it, with backslashes turned into
// slashes, and the range-folder argument is then ignored. A bare name goes under the range folder.
TEST(PureTheoryDrive, FactoryLimiterFileLocation)
{
    const juce::File shared("/data/shared");
    const auto factory = shared.getChildFile("preset/Kavo/sub/limiter/Factory");

    EXPECT_EQ(PresetUtilities::getFactoryLimiterFile(shared, "0-3dBCorr/1_Zeros_SizeIn", "0-3dBCorr"),
              factory.getChildFile("0-3dBCorr/1_Zeros_SizeIn.yaml"));
    EXPECT_EQ(PresetUtilities::getFactoryLimiterFile(shared, "4-7dBCorr\\2_Zeros_SizeIn", "ignored"),
              factory.getChildFile("4-7dBCorr/2_Zeros_SizeIn.yaml"));
    EXPECT_EQ(PresetUtilities::getFactoryLimiterFile(shared, "3_Zeros_SizeIn", "7-10dBCorr"),
              factory.getChildFile("7-10dBCorr/3_Zeros_SizeIn.yaml"));
}

class PureTheoryPresetTest : public ::testing::Test
{
protected:
    // Collects each progress line in the order reported, so tests can check both what it says and
    // where it falls.
    juce::String create()
    {
        return PresetUtilities::createPureTheoryPreset([this](const juce::String& line)
                                                       { progress.add(line); });
    }

    juce::File outputFile() const
    {
        // The run is expected to write exactly here, under the temporary shared root.
        return roots.shared().getChildFile("preset/Kavo/full/User/AUTO/Pure_Theory.yaml");
    }

    ScopedCompositionState restore;
    testsupport::TempRoots roots;
    testsupport::LogCapture logs;
    juce::StringArray progress;
};

TEST_F(PureTheoryPresetTest, SavesAFullPresetForTheOneUserProfile)
{
    // Loads the factory catalog into AppState, which is where the matching 4_Zeros_SizeIn limiter
    // preset is found.
    FactoryPresetCatalog::populateAppState();
    // 20 dB above the reference everywhere: critical-range loss 20 dB, category 4.
    testsupport::writeLibraryProfile(roots.shared(), "User/Default/Listener",
                                     testsupport::referenceRows(20.0, 20.0));
    // A factory profile alone is never picked as the hearing profile, as the next test shows; here
    // the user profile is used.
    testsupport::writeLibraryProfile(roots.shared(), "Factory/Default/h_default",
                                     testsupport::referenceRows());

    const auto path = create();

    ASSERT_EQ(path, outputFile().getFullPathName());
    // The profile name joins its parts with the platform separator, so the expected text is built
    // the same way.
    const auto profile = juce::String("User") + juce::File::getSeparatorString() + "Default" +
                         juce::File::getSeparatorString() + "Listener";
    // The run stores its chosen drive for the profile in AppState. The progress line and the
    // written lim_drive must both show that drive with two decimals.
    const auto storedDrive = AppState::getInstance().getProfileDriveValue(profile);
    ASSERT_GT(storedDrive, 0.0f);

    EXPECT_EQ(progress[0], "Creating Pure Theory preset...");
    EXPECT_TRUE(progress.contains("Using hearing profile: " + profile));
    EXPECT_TRUE(progress.contains("Using profile with 20.0 dB critical range loss (category 4: 9-15dBCorr)"));
    EXPECT_TRUE(progress.contains("Found exact matching preset: 9-15dBCorr/4_Zeros_SizeIn"));
    EXPECT_TRUE(
        progress.contains("Creating preset with drive value: " + juce::String(storedDrive, 2) + " dB"));
    EXPECT_EQ(progress[progress.size() - 1], "Pure Theory preset created successfully at: " + path);
    // The run also leaves a 37-frequency filter response in AppState.
    EXPECT_EQ(AppState::getInstance().getFilterResponse().frequencies.size(), 37u);

    juce::StringArray lines;
    outputFile().readLines(lines);
    // Looks a key up in the form quoteKeyIfNeeded writes it, then trims the text after the colon;
    // "<missing>" marks a key that was not found.
    auto value = [&](const juce::String& key)
    {
        const auto quotedKey = PresetUtilities::quoteKeyIfNeeded(key);
        for (const auto& line : lines)
            if (line.trimStart().startsWith(quotedKey + ":"))
                return line.fromFirstOccurrenceOf(quotedKey + ":", false, false).trim();
        return juce::String("<missing>");
    };
    EXPECT_EQ(value("id"), "full");
    EXPECT_EQ(value("notes"), "'Pure Theory preset with wide band correction'");
    EXPECT_EQ(value("ht_profile_loc(0)"), profile);
    // Any of these four sub profiles is accepted.
    EXPECT_TRUE(juce::StringArray({"part1", "full", "bark", "erb"}).contains(value("ht_sub_profile(0)")));
    EXPECT_EQ(value("lim_drive"), juce::String(storedDrive, 2));

    // A full preset: every key of the full list is written.
    juce::StringArray missingKeys;
    // Every key is checked rather than stopping at the first gap, so the failure message names all
    // missing keys.
    for (const auto& key : PresetUtilities::getFullPresetParameterKeys())
        if (value(key) == "<missing>")
            missingKeys.add(key);
    EXPECT_TRUE(missingKeys.isEmpty()) << missingKeys.joinIntoString(", ");
}

TEST_F(PureTheoryPresetTest, WithoutUserOrServerProfileNothingIsWritten)
{
    FactoryPresetCatalog::populateAppState();
    testsupport::writeLibraryProfile(roots.shared(), "Factory/Default/h_default",
                                     testsupport::referenceRows());

    // With no user or server profile, the run returns an empty path.
    EXPECT_EQ(create(), "");

    // Matching the exact list also shows that the run stops at the error with no further lines.
    EXPECT_EQ(progress, juce::StringArray({"Creating Pure Theory preset...",
                                           "Finding the newest hearing profile for Pure Theory preset",
                                           "Refreshed hearing profiles",
                                           "Error: No hearing profile found in AppState"}));
    EXPECT_TRUE(logs.contains("Error: No hearing profile found in AppState"));
    EXPECT_FALSE(outputFile().exists());
}

TEST_F(PureTheoryPresetTest, MissingLimiterPresetStopsBeforeWriting)
{
    // The catalog is not loaded, so these two are the only presets and no limiter named
    // 2_Zeros_SizeIn exists.
    AppState::getInstance().addPreset("base", "B", {{"glob_corr_up", "0.2"}});
    AppState::getInstance().addPreset("limiter", "4-7dBCorr/2_Other", {{"lim_drive", "3"}});
    // A server-account profile at 5 dB counts as a hearing profile and gives category 2, so the
    // run looks for 2_Zeros_SizeIn; "2_Other" in that folder does not match.
    testsupport::writeLibraryProfile(roots.shared(), "Server/account/Test",
                                     testsupport::referenceRows(5.0, 5.0));

    EXPECT_EQ(create(), "");

    EXPECT_TRUE(progress.contains("Error: Could not find 2_Zeros_SizeIn preset"));
    // The error is the last progress line, so nothing is reported or written after it.
    EXPECT_EQ(progress[progress.size() - 1], "Error: Could not find 2_Zeros_SizeIn preset");
    EXPECT_FALSE(outputFile().exists());
}
} // namespace
