/*
 * Runs one randomized preset job from start to save. run reads the active profiles, has
 * PresetUtilities generate sub-preset selection lines, draws filter size, stereo mode and
 * sub-profile, then composes and saves the preset. Each failure returns early with an Outcome
 * whose getErrorText gives the line reported. parseSelectionLines, drawRandomChoices and
 * chooseProfiles are static and keep nothing between runs. A stop request after generation or
 * before composing returns with outcome left at its default, stopped.
 */
#include "generation/RandomizedPresetJob.h"

#include "app/AppState.h"
#include "hearing/HearingProfileUtilities.h"
#include "platform/ThreadRandom.h"
#include "presets/PresetUtilities.h"

namespace
{
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

// Mode 0 reads as Newest; every other value, negatives included, reads as Random.
juce::String modeName(int mode)
{
    return mode == 0 ? "Newest" : "Random";
}
} // namespace

juce::String RandomizedPresetJob::Selections::get(const juce::String& category) const
{
    // A category absent from the lines yields an empty string, and run passes that on to
    // constructPreset unchanged.
    const auto entry = subPresets.find(category);
    return entry != subPresets.end() ? entry->second : juce::String();
}

juce::String RandomizedPresetJob::Result::getErrorText() const
{
    // Stopped has no text of its own and falls through to the generic line below, as would any
    // value outside the enum.
    switch (outcome)
    {
        case Outcome::saved:
            return {};
        case Outcome::noActiveProfile:
            return "Error: No active hearing profile found even after updating from mode.";
        case Outcome::noSharedFolder:
            return "Error: KAVO directory not found";
        case Outcome::invalidDrive:
            return "ERROR: Could not get valid drive value from subpresets";
        case Outcome::saveFailed:
            return "Error: Failed to save preset";
        case Outcome::stopped:
            break;
    }
    return "Error: Preset generation did not finish";
}

RandomizedPresetJob::Selections RandomizedPresetJob::parseSelectionLines(const juce::StringArray& lines)
{
    Selections selections;

    // Only the first drive line counts and later ones are ignored, unlike category lines, where a
    // later line overwrites an earlier one. For example, "drive:3.5" gives 3.5f, while lines
    // without any drive line leave drive at 0, which run rejects.
    bool driveFound = false;
    for (const auto& line : lines)
    {
        if (!driveFound && line.startsWith("drive:"))
        {
            selections.drive = line.fromFirstOccurrenceOf("drive:", false, true).getFloatValue();
            driveFound = true;
        }

        // Categories are tried in list order and the first matching prefix wins. Each prefix ends
        // in a colon, so "lr:" never matches a "lrl:" line. For example, "msm:Warm" stores "Warm"
        // under "msm".
        for (const auto& category : subPresetCategories)
        {
            const auto prefix = category + ":";
            if (line.startsWith(prefix))
            {
                selections.subPresets[category] = line.fromFirstOccurrenceOf(prefix, false, true);
                break;
            }
        }
    }
    return selections;
}

// Each pick is an index drawn by nextInt below the array's size, so every listed value can be
// chosen.
RandomizedPresetJob::Draws RandomizedPresetJob::drawRandomChoices(juce::Random& random)
{
    Draws draws;
    draws.filterSize = filterSizes[random.nextInt(filterSizes.size())];
    draws.stereoMode = stereoModes[random.nextInt(stereoModes.size())];
    const auto& subProfiles = PresetUtilities::hearingSubProfiles;
    draws.subProfile = subProfiles[random.nextInt(subProfiles.size())];
    return draws;
}

RandomizedPresetJob::ProfileState RandomizedPresetJob::chooseProfiles()
{
    // withProfile1Data makes the choice carry profile 1's data, which is where the limiter
    // category is read from.
    const auto choice =
        AppState::getInstance().chooseActiveProfiles(AppState::ProfileReading::withProfile1Data);

    ProfileState profiles;
    profiles.profile1 = choice.profile1;
    profiles.profile2 = choice.profile2;
    profiles.mode = choice.mode;
    profiles.limiterCategory = choice.getData().limiterCategory;
    profiles.drive = choice.drive;
    return profiles;
}

juce::String RandomizedPresetJob::buildStartExplanation(const juce::String& presetName)
{
    return "Creating randomized preset " + presetName +
           "...\n\nThis process will:\n1. Analyze your hearing profile\n2. Select random subpresets for each "
           "frequency band\n3. Apply randomized drive parameters\n4. Generate a unique filter "
           "response\n\nPlease wait while the preset is being created...";
}

juce::String RandomizedPresetJob::buildExplanation(const juce::String& presetName,
                                                   const ProfileState& profiles, const Draws& draws)
{
    juce::String text;
    text << juce::String(juce::CharPointer_UTF8("\n\xe2\x9c\x85 Randomization complete!\n\n")) << "Preset "
         << presetName << " has been created with the following parameters:\n\n"
         << "Hearing Profile Information:\n"
         << "- Active Profile: " << profiles.profile1 << "\n"
         << "- Reference Profile: " << profiles.profile2 << "\n"
         << "- Limiter Category: " << profiles.limiterCategory << "\n"
         << "- Drive Value: " << juce::String(profiles.drive, 2) << " dB\n\n"
         << "Randomized Technical Parameters:\n"
         << "- Filter Size: " << draws.filterSize << "\n"
         << "- Stereo Mode: " << draws.stereoMode << "\n\n"
         << "The filter response graph has been updated to show the frequency response of this preset.\n"
         << "You can save this preset using the 'Save Presets' button if you like how it sounds.\n";
    return text;
}

RandomizedPresetJob::Result RandomizedPresetJob::run(const juce::String& presetName, const Hooks& hooks)
{
    // These wrappers make missing hooks harmless: without a progress hook, messages are dropped,
    // and without a shouldStop hook, the job never stops early.
    const auto progress = [&hooks](const juce::String& message)
    {
        if (hooks.progress)
            hooks.progress(message);
    };
    const auto shouldStop = [&hooks] { return hooks.shouldStop && hooks.shouldStop(); };

    Result result;
    result.presetName = presetName;

    auto& appState = AppState::getInstance();
    // An empty presets tree only fires the presetStoreEmpty hook; the job carries on regardless.
    if (appState.getPresetsTree().getNumChildren() == 0 && hooks.presetStoreEmpty)
        hooks.presetStoreEmpty();

    progress("Updating active profile based on current mode...");
    result.profiles = chooseProfiles();
    const auto& profiles = result.profiles;
    // An empty profile 1 ends the run before any generation, with the profiles already stored in
    // the result.
    if (profiles.profile1.isEmpty())
    {
        result.outcome = Outcome::noActiveProfile;
        progress(result.getErrorText());
        return result;
    }

    progress("Using active profile: " + profiles.profile1);
    const auto lines = PresetUtilities::generateRandomPreset(profiles.profile1, hooks.progress, presetName);
    // A stop here returns with outcome still stopped, the profiles filled in and no draws made.
    if (shouldStop())
        return result;

    log("TEST BUTTON - Final profile state:");
    log("  - Profile 1 (Active): '" + profiles.profile1 + "'");
    log("  - Profile 2 (Factory): '" + profiles.profile2 + "'");
    log("  - Profile Mode: " + juce::String(profiles.mode) + " (" + modeName(profiles.mode) + ")");
    log("  - Using limiter category: " + juce::String(profiles.limiterCategory));
    log("  - Using drive value: " + juce::String(profiles.drive, 2) + " dB");

    // This thread's own generator: the jobs of a batch draw at the same time.
    result.draws = drawRandomChoices(platform::threadRandom());
    log("Selected filter size: " + result.draws.filterSize);
    log("Selected stereo mode: " + result.draws.stereoMode);

    if (hooks.composing)
        hooks.composing(buildExplanation(presetName, profiles, result.draws));
    appState.reportStatus("Creating preset...", presetName);

    // The shared data folder is only checked for existence; the file itself goes to the AUTO
    // preset folder. A missing shared folder fails the run before the lines are parsed.
    const auto sharedFolder = HearingProfileUtilities::getSharedDataDirectory();
    if (!sharedFolder.isDirectory())
    {
        result.outcome = Outcome::noSharedFolder;
        progress(result.getErrorText());
        return result;
    }
    const auto targetFile = PresetUtilities::getAutoPresetFolder().getChildFile(presetName + ".yaml");

    const auto selections = parseSelectionLines(lines);
    result.drive = selections.drive;
    // The negated comparison makes zero, negative and NaN drives all fail. This failure reports
    // through reportStatus and the log rather than the progress hook.
    if (!(selections.drive > 0.0f))
    {
        result.outcome = Outcome::invalidDrive;
        appState.reportStatus(result.getErrorText(), presetName);
        log("ERROR: Invalid drive value (" + juce::String(selections.drive) + ") from subpresets");
        return result;
    }

    log("Selected sub-profile: " + result.draws.subProfile);
    // This is the last stop check: past it, the preset is composed and saved without interruption.
    if (shouldStop())
        return result;

    PresetParameters parameters;
    // The thirteen sub-presets are passed in the order of subPresetCategories, followed by the
    // drive, the stereo mode and filter size draws, both profiles and the drawn sub-profile.
    PresetUtilities::constructPreset(
        parameters, PresetUtilities::startupPresetName, selections.get("base"), selections.get("limiter"),
        selections.get("profile"), selections.get("ref"), selections.get("cr"), selections.get("hpb"),
        selections.get("lr"), selections.get("lrl"), selections.get("lrr"), selections.get("ms"),
        selections.get("msm"), selections.get("mss"), selections.get("conv"), selections.drive,
        result.draws.stereoMode, result.draws.filterSize, profiles.profile1, profiles.profile2,
        result.draws.subProfile, "full", {});

    result.filePath =
        PresetUtilities::savePresetFile(parameters, presetName, targetFile, notes, tags, "full");
    // An empty path from savePresetFile counts as failure, so filePath stays empty unless the
    // preset was saved.
    if (result.filePath.isEmpty())
    {
        result.outcome = Outcome::saveFailed;
        progress(result.getErrorText());
        return result;
    }

    result.outcome = Outcome::saved;
    progress("Preset saved successfully as " + presetName + ".yaml");
    return result;
}
