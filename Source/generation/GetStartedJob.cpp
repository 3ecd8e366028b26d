/*
 * Carries out Get Started in a fixed order: find the shared data folder, have AppState choose the
 * active profiles, locate profile 1's CSV in a library, analyse it, check its drive, compose the
 * Pure Theory preset, show a synthetic and then the preset's response, and save it. Each early
 * stop records an Outcome in the Result. The caller turns setup outcomes into an error text with
 * getSetupErrorText, and calls buildRulePreset when wasComposed says a preset was composed.
 */
#include "generation/GetStartedJob.h"

#include "app/AppState.h"
#include "hearing/FilterResponseUtilities.h"
#include "hearing/HearingProfileUtilities.h"
#include "platform/PlatformPaths.h"
#include "platform/ThreadRandom.h"
#include "presets/PresetFormatConverter.h"
#include "presets/PresetUtilities.h"

#include <cmath>

namespace
{
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

juce::String oneDecimal(float value)
{
    return juce::String(value, 1);
}

juce::String twoDecimals(float value)
{
    return juce::String(value, 2);
}

// The id names a file inside one of the two profile libraries; anything leading outside is not used.
juce::File findProfileFile(const juce::File& sharedFolder, const juce::String& profileId)
{
    // "lib/profile" is tried before "profile", so an id present in both resolves to the first; the
    // inside-folder check rejects an id whose path, for example through "..", leaves the library.
    for (const auto* library : {"lib/profile", "profile"})
    {
        const auto libraryFolder = sharedFolder.getChildFile(library);
        const auto candidate = libraryFolder.getChildFile(profileId + ".csv");
        if (candidate.existsAsFile() && platform::isInsideFolder(candidate, libraryFolder))
            return candidate;
    }
    // A default File means not found; run compares the result against juce::File() to detect it.
    return {};
}

juce::String analysisText(const HearingProfileData& profile)
{
    return "Hearing profile analysis results:\n  Low Range Median Loss: " +
           oneDecimal(profile.medianLossLowRange) +
           " dB\n  Mid Range Median Loss: " + oneDecimal(profile.medianLossMidRange) +
           " dB\n  High Range Median Loss: " + oneDecimal(profile.medianLossHighRange) +
           " dB\n  Critical Range Median Loss: " + oneDecimal(profile.medianLossCriticalRange) +
           " dB\n  Maximum Loss: " + oneDecimal(profile.maxLoss) +
           " dB\n  Average Loss: " + oneDecimal(profile.avgLoss) + " dB";
}
} // namespace

bool GetStartedJob::Result::wasComposed() const noexcept
{
    // Both outcomes are only set after constructPreset has run, so the setup failures and an
    // invalid drive leave the rule-based build out.
    return outcome == Outcome::saved || outcome == Outcome::saveFailed;
}

juce::String GetStartedJob::Result::getSetupErrorText() const
{
    // Only the three setup outcomes have a text here; an invalid drive is reported by run itself
    // through statusStep and the log.
    switch (outcome)
    {
        case Outcome::noSharedFolder:
            return "Error: KAVO directory not found";
        case Outcome::noActiveProfile:
            return "Error: No active hearing profile found even after updating from mode.";
        case Outcome::noProfileFile:
            return "Error: Profile file not found at path: " + profile1;
        case Outcome::saved:
        case Outcome::invalidDrive:
        case Outcome::saveFailed:
            break;
    }
    return {};
}

GetStartedJob::Result GetStartedJob::run(const Hooks& hooks)
{
    Result result;
    const auto sharedFolder = HearingProfileUtilities::getSharedDataDirectory();
    if (!sharedFolder.isDirectory())
    {
        result.outcome = Outcome::noSharedFolder;
        return result;
    }

    hooks.report("Updating active profile based on current mode...", "Profile");
    const auto active = AppState::getInstance().chooseActiveProfiles();
    result.profile1 = active.profile1;
    // A reference into the result, so the logs and errors below use the same text the caller
    // receives.
    const auto& profile1 = result.profile1;
    if (profile1.isEmpty())
    {
        result.outcome = Outcome::noActiveProfile;
        return result;
    }

    log("GET STARTED - Using profiles:");
    log("  - Profile 1 (Active): '" + profile1 + "'");
    log("  - Profile 2 (Factory): '" + active.profile2 + "'");
    log("  - Profile Mode: " + juce::String(active.mode) + " (" + (active.mode == 0 ? "Newest" : "Random") +
        ")");
    hooks.statusStep("Using active profile: " + profile1);

    const auto profileFile = findProfileFile(sharedFolder, profile1);
    if (profileFile == juce::File())
    {
        result.outcome = Outcome::noProfileFile;
        return result;
    }

    hooks.report("Using hearing profile: " + profileFile.getFullPathName(), "Profile");
    hooks.report("Analyzing hearing profile...", "Profile");
    result.profile = HearingProfileUtilities::processHearingProfile(profileFile, {}, hooks.analysisProgress);
    const auto& profile = result.profile;

    hooks.report(analysisText(profile), "Analysis");
    hooks.report("Selected limiter category: " + juce::String(profile.limiterCategory) +
                     " based on critical range loss of " + oneDecimal(profile.medianLossCriticalRange) +
                     " dB",
                 "Limiter");

    const auto targetFile = PresetUtilities::getAutoPresetFolder().getChildFile("Pure_Theory.yaml");

    const float drive = profile.driveValue;
    log("Using drive value from hearing profile analysis: " + twoDecimals(drive) + " dB");
    // Written as a negated comparison so that a NaN drive fails as well as zero or a negative
    // value; for example 0.0 or -3.5 stops here with invalidDrive before anything is composed.
    if (!(drive > 0.0f))
    {
        result.outcome = Outcome::invalidDrive;
        hooks.statusStep("ERROR: Could not get valid drive value from hearing profile");
        log("ERROR: Invalid drive value (" + juce::String(drive) + ") for profile: " + profile1);
        return result;
    }

    juce::String limiterName;
    // A category of zero or below leaves limiterName empty. Otherwise the name is looked up in the
    // "limiter" category under the category folder joined with that category's zeros limiter name.
    if (profile.limiterCategory > 0)
        limiterName = AppState::getInstance().findPresetNameInCategory(
            "limiter",
            profile.limiterCategoryDir + "/" + PresetUtilities::getZerosLimiterName(profile.limiterCategory),
            {});

    log("Using drive value: " + twoDecimals(drive) + " dB");
    hooks.statusStep(
        "Creating preset with drive value: " + twoDecimals(drive) +
        " dB\nThis drive value is optimized for your specific hearing profile\nLimiter category: " +
        juce::String(profile.limiterCategory) + " (" + profile.limiterCategoryDir +
        ")\nCritical range loss: " + oneDecimal(profile.medianLossCriticalRange) + " dB");
    hooks.statusStep("Building Pure Theory preset with your hearing profile parameters...");

    const auto& subProfiles = PresetUtilities::hearingSubProfiles;
    // nextInt(size) yields an index from 0 to size-1, so every sub-profile is equally likely; with
    // four entries, for example, the index is 0, 1, 2 or 3.
    const auto subProfile = subProfiles[platform::threadRandom().nextInt(subProfiles.size())];
    log("Selected sub-profile: " + subProfile);

    // The limiter stands in the base position; the composition finds it in the limiter category.
    PresetParameters parameters;
    // Fills parameters in place; of all the settings only the preset name, limiter, drive, profile
    // 1, sub-profile and "full" are passed, the rest as empty values.
    PresetUtilities::constructPreset(parameters, PresetUtilities::startupPresetName, limiterName, {}, {}, {},
                                     {}, {}, {}, {}, {}, {}, {}, {}, {}, drive, {}, {}, profile1, {},
                                     subProfile, "full", {});

    log("Creating test filter response data to verify graph works");
    const auto testResponse = makeTestResponse();
    log("Created test filter response with " + juce::String((int) testResponse.frequencies.size()) +
        " points");
    hooks.showResponse(testResponse);

    log("Also calling FilterResponseUtilities::displayPresetFilterResponse");
    // Added just before the display and the save, so both of them see these two switches.
    parameters.emplace("hc_on", "ON");
    parameters.emplace("lim_on", "ON");
    FilterResponseUtilities::displayPresetFilterResponse(parameters, "Direct_Update");

    result.savedPath = PresetUtilities::savePresetFile(parameters, "Pure_Theory", targetFile,
                                                       "Pure Theory preset with wide band correction",
                                                       "theory,wideband", "full");
    // An empty path from savePresetFile counts as failure, but the preset was still composed, so
    // wasComposed holds either way.
    result.outcome = result.savedPath.isNotEmpty() ? Outcome::saved : Outcome::saveFailed;
    return result;
}

void GetStartedJob::buildRulePreset()
{
    // The rule-based build writes its own file and returns its path; the response is shown only
    // when that path is not empty and names an existing file.
    const auto rulePresetPath = PresetUtilities::createPureTheoryPreset(nullptr);
    if (rulePresetPath.isNotEmpty())
        if (const juce::File rulePresetFile(rulePresetPath); rulePresetFile.existsAsFile())
            displaySavedPresetResponse(rulePresetFile);
}

FilterResponse GetStartedJob::makeTestResponse()
{
    FilterResponse response;
    // Each step multiplies by 1.2: 20, 24, 28.8 … up to about 17,012 Hz (20·1.2^37). The next
    // value, about 20,414 Hz, ends the loop, giving 38 points.
    for (float frequency = 20.0f; frequency <= 20000.0f; frequency *= 1.2f)
    {
        // A sine over log frequency: zero at 500 Hz and bounded by ±10 dB. At 20 Hz, ln(0.04) ≈
        // -3.22 and 0.7·-3.22 ≈ -2.25, so the shape is about -7.75 dB, giving -6.75 on the left
        // and -8.75 on the right.
        const float shape = 10.0f * std::sin(0.7f * std::log(frequency / 500.0f));
        response.frequencies.push_back(frequency);
        response.leftMagnitudes.push_back(shape + 1.0f);
        response.rightMagnitudes.push_back(shape - 1.0f);
    }
    return response;
}

void GetStartedJob::displaySavedPresetResponse(const juce::File& presetFile)
{
    // Labelled with the file name without its extension, for example "Pure_Theory" for the file
    // run() writes.
    FilterResponseUtilities::displayPresetFilterResponse(PresetFormatConverter::loadParameters(presetFile),
                                                         presetFile.getFileNameWithoutExtension());
}
