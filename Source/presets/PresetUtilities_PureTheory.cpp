/*
 * Creates the "Pure_Theory" auto preset from the newest hearing profile. The profile's median
 * critical-range loss picks one of four categories, which selects a limiter preset by name and
 * sets a drive range. calculatePureTheoryDrive uses the profile's stored drive when it is
 * positive, and otherwise derives one from that range and the factory limiter file.
 * constructPreset then composes the preset with the limiter as its base, and savePresetFile writes
 * it to the auto preset folder. Each step reports through the progress callback, and each failure
 * returns an empty path.
 */
#include "presets/PresetUtilities.h"

#include "app/AppState.h"
#include "hearing/HearingProfileUtilities.h"
#include "platform/PlatformPaths.h"
#include "platform/RegularFileReader.h"
#include "platform/ThreadRandom.h"
#include "presets/ParameterValue.h"
#include "presets/PresetFormatConverter.h"

#include <algorithm>
#include <optional>

namespace
{
const juce::String pureTheoryPresetName = "Pure_Theory";

// The drive written on the first line of the file that mentions "drive:" (any letter case).
std::optional<float> readDriveFromPresetFile(const juce::File& presetFile)
{
    // A missing file, an unreadable one or one with no drive line all give nullopt, and the caller
    // then falls back to the category's low drive.
    if (!presetFile.existsAsFile())
        return std::nullopt;

    const auto read = platform::readRegularFile(presetFile, PresetFormatConverter::maxPresetFileBytes);
    if (!read.succeeded())
    {
        juce::Logger::writeToLog("Cannot read " + presetFile.getFullPathName() + ": " + read.reason);
        return std::nullopt;
    }

    for (const auto& line : juce::StringArray::fromLines(read.asText()))
    {
        // Only the first line mentioning the text counts; its value is parsed from right after the
        // six characters of "drive:".
        const auto position = line.indexOfIgnoreCase("drive:");
        if (position >= 0)
            return parametervalue::toFloat(line.substring(position + 6));
    }
    return std::nullopt;
}
} // namespace

// Losses up to 3 dB give category 1, up to 7 dB category 2, up to 10 dB category 3, and anything
// larger category 4; e.g. 5.5 gives category 2 with a drive range of 4 to 7.
PresetUtilities::PureTheoryCategory PresetUtilities::getPureTheoryCategory(float criticalRangeLoss)
{
    const auto x = criticalRangeLoss;
    if (x <= 3.0f)
        return {1, "0-3dBCorr", 0.0f, 3.0f};
    if (x <= 7.0f)
        return {2, "4-7dBCorr", 4.0f, 7.0f};
    if (x <= 10.0f)
        return {3, "7-10dBCorr", 7.0f, 10.0f};
    return {4, "9-15dBCorr", 9.0f, 15.0f}; // NaN fails every comparison above
}

PresetUtilities::PureTheoryDrive
PresetUtilities::calculatePureTheoryDrive(const PureTheoryCategory& category, float storedDrive,
                                          const juce::File& factoryLimiterFile)
{
    PureTheoryDrive drive;
    // A positive stored drive is used as is; a zero, negative or NaN drive falls through to the
    // computed one.
    if (storedDrive > 0.0f)
    {
        drive.finalDrive = storedDrive;
        drive.adjustment = storedDrive;
        drive.baseDrive = storedDrive - 0.5f;
        return drive;
    }

    drive.baseDrive = readDriveFromPresetFile(factoryLimiterFile).value_or(category.driveLow);
    // The adjustment sits a quarter of the way into the range: for category 2, 4 + (7 - 4) * 0.25
    // = 4.75. With a file drive of 5.2 the final drive is 5.2; with no file the base is 4 and the
    // final drive is 4.75.
    drive.adjustment = category.driveLow + (category.driveHigh - category.driveLow) * 0.25f;
    drive.finalDrive = std::max(drive.adjustment, drive.baseDrive);
    return drive;
}

juce::File PresetUtilities::getFactoryLimiterFile(const juce::File& sharedFolder,
                                                  const juce::String& limiterPresetName,
                                                  const juce::String& rangeFolder)
{
    const auto factoryFolder = sharedFolder.getChildFile("preset/Kavo/sub/limiter/Factory");
    // A name holding a path separator is taken as relative to the factory folder, with backslashes
    // turned into slashes, e.g. "A\B" gives Factory/A/B.yaml; a plain name is looked up inside the
    // range folder.
    if (limiterPresetName.containsAnyOf("/\\"))
        return factoryFolder.getChildFile(limiterPresetName.replaceCharacter('\\', '/') + ".yaml");
    return factoryFolder.getChildFile(rangeFolder).getChildFile(limiterPresetName + ".yaml");
}

juce::String PresetUtilities::createPureTheoryPreset(ProgressCallback progressCallback)
{
    auto& appState = AppState::getInstance();
    auto progress = [&](const juce::String& message) { logProgress(progressCallback, message); };

    progress("Creating Pure Theory preset...");

    const auto sharedFolder = HearingProfileUtilities::getSharedDataDirectory();
    if (!sharedFolder.isDirectory())
    {
        progress("Error: KAVO directory not found");
        return {};
    }

    progress("Finding the newest hearing profile for Pure Theory preset");
    // Profiles are reloaded before choosing, so one added since the last scan can be picked.
    appState.initHearingProfileState();
    progress("Refreshed hearing profiles");

    const auto newest = appState.chooseNewestHearingProfile();
    const auto& profile = newest.profile1;
    const auto& profileData = newest.getData();
    const auto storedDrive = newest.drive;

    if (profile.isEmpty())
    {
        progress("Error: No hearing profile found in AppState");
        return {};
    }

    progress("Using hearing profile: " + profile);

    const auto criticalLoss = profileData.medianLossCriticalRange;
    const auto category = getPureTheoryCategory(criticalLoss);
    progress("Using profile with " + juce::String(criticalLoss, 1) + " dB critical range loss (category " +
             juce::String(category.category) + ": " + category.rangeFolder + ")");

    const auto outputFile = getAutoPresetFolder().getChildFile(pureTheoryPresetName + ".yaml");

    const auto searchText = getZerosLimiterName(category.category);
    // The limiter is the first name at store position 1 that contains the category's search text,
    // in the order the names are returned.
    const auto limiterNames = getPresetsByCategoryIndex(1);
    progress("Looking for preset: " + searchText);

    juce::String limiterPreset;
    for (const auto& name : limiterNames)
        if (name.contains(searchText))
        {
            limiterPreset = name;
            break;
        }

    if (limiterPreset.isEmpty())
    {
        progress("Error: Could not find " + searchText + " preset");
        return {};
    }
    progress("Found exact matching preset: " + limiterPreset);

    if (storedDrive <= 0.0f)
        progress("Drive value not found in AppState, calculating it now...");
    const auto drive = calculatePureTheoryDrive(
        category, storedDrive, getFactoryLimiterFile(sharedFolder, limiterPreset, category.rangeFolder));

    progress("Limiter drive calculation details:\n  Limiter category: " + juce::String(category.category) +
             " (" + category.rangeFolder + ")\n  Drive range: " + juce::String(category.driveLow, 1) + "-" +
             juce::String(category.driveHigh, 1) +
             " dB\n  Base drive from preset: " + juce::String(drive.baseDrive, 2) +
             " dB\n  Calculated adjustment: " + juce::String(drive.adjustment, 2) +
             " dB\n  Final drive value: " + juce::String(drive.finalDrive, 2) + " dB");
    progress("Creating preset with drive value: " + juce::String(drive.finalDrive, 2) + " dB");

    // The calling thread's own generator, so calls in the same second need not pick the same one.
    const auto subProfile = hearingSubProfiles[platform::threadRandom().nextInt(hearingSubProfiles.size())];
    progress("Selected sub-profile: " + subProfile);

    // The limiter preset goes in as the base name: composition finds it in the limiter category.
    PresetParameters preset;
    // Here startupPresetName is the full preset and the drive is the final drive. The profile is
    // the first profile path, and the drawn sub-profile is its sub-profile. The second profile
    // path is empty, so no second profile slot is written.
    constructPreset(preset, startupPresetName, limiterPreset, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
                    drive.finalDrive, {}, {}, profile, {}, subProfile, "full", {});

    // An empty path from savePresetFile marks a failed write.
    const auto path =
        savePresetFile(preset, pureTheoryPresetName, outputFile,
                       "Pure Theory preset with wide band correction", "theory,wideband", "full");
    if (path.isEmpty())
    {
        progress("Error: Failed to create Pure Theory preset");
        return {};
    }

    progress("Pure Theory preset created successfully at: " + path);
    return path;
}
