// "Get Started": the user's first personal preset, "Pure_Theory", built from the active hearing profile.
// Runs on the message thread and blocks it for the profile analysis, the composition with its response,
// and the saves (each waits for its writer).
#include "ui/MainComponent.h"

#include "app/AppState.h"
#include "hearing/FilterResponseUtilities.h"
#include "hearing/HearingProfileUtilities.h"
#include "platform/PlatformPaths.h"
#include "platform/RegularFileReader.h"
#include "platform/ThreadRandom.h"
#include "presets/PresetFormatConverter.h"
#include "presets/PresetUtilities.h"

#include <cmath>

namespace
{
// Shorthand for the JUCE logger, used for the flow's diagnostic lines.
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

// Also the marker statusStep checks: while the output holds only this text, the first step
// replaces it instead of appending.
const juce::String startText = "Analyzing your hearing profile to create a Pure Theory preset...";

// Formats with one digit after the point, so 12.34 becomes 12.3; twoDecimals below keeps two.
juce::String oneDecimal(float value)
{
    return juce::String(value, 1);
}

juce::String twoDecimals(float value)
{
    return juce::String(value, 2);
}

// The synthetic curve drawn first, so a broken graph shows at once: 38 points from 20 Hz.
KAVOFilterProcessor::FilterResponse makeTestResponse()
{
    KAVOFilterProcessor::FilterResponse response;
    // Each step multiplies by 1.2, so the points run 20, 24, 28.8 and on until the next would pass
    // 20000 Hz.
    for (float frequency = 20.0f; frequency <= 20000.0f; frequency *= 1.2f)
    {
        // A sine in log frequency centred on 500 Hz swings between -10 and +10 dB; the channels
        // sit 1 dB above and below it, so at 500 Hz left is 1 and right is -1.
        const float shape = 10.0f * std::sin(0.7f * std::log(frequency / 500.0f));
        response.frequencies.push_back(frequency);
        response.leftMagnitudes.push_back(shape + 1.0f);
        response.rightMagnitudes.push_back(shape - 1.0f);
    }
    return response;
}

// The "data:" lines of a preset file as key/value pairs; later sections are read on as data too.
PresetParameters readDataLines(const juce::File& presetFile)
{
    PresetParameters parameters;
    const auto read = platform::readRegularFile(presetFile, PresetFormatConverter::maxPresetFileBytes);
    // Any read failure returns an empty set rather than a partial one.
    if (!read.succeeded())
        return parameters;
    juce::StringArray lines;
    lines.addLines(read.asText());

    bool inData = false;
    for (const auto& line : lines)
    {
        const auto trimmed = line.trim();
        // Keys are taken only after a line that reads exactly data: once trimmed; lines before it
        // are ignored.
        if (trimmed == "data:")
            inData = true;
        else if (inData && trimmed.isNotEmpty() && trimmed.contains(":"))
            parameters[trimmed.upToFirstOccurrenceOf(":", false, false).trim()] =
                trimmed.fromFirstOccurrenceOf(":", false, false).trim();
    }
    return parameters;
}
} // namespace

// Runs top to bottom on the message thread; every exit goes through fail or endFlow, so the two
// buttons disabled at the start are always enabled again.
void MainComponent::runGetStartedFlow()
{
    auto& appState = AppState::getInstance();

    // Sets the status line and grows the output: when the output is empty or equals startText, the
    // message replaces it, otherwise it goes on a new line, so the first step shows alone and
    // later steps pile up beneath it.
    const auto statusStep = [this, &appState](const juce::String& message)
    {
        appState.setStatusText(message);
        const auto current = appState.getAIOutputText();
        appState.setAIOutputText(current.isNotEmpty() && current != startText ? current + "\n" + message
                                                                              : message);
        updateUIFromAppState();
    };
    const auto report = [this, &appState](const juce::String& text, const juce::String& source)
    {
        appState.reportStatus(text, source);
        updateUIFromAppState();
    };
    const auto endFlow = [this]
    {
        getStartedButton.setEnabled(true);
        randomizeButton.setEnabled(true);
    };
    // The report goes to the status line of the sign-in pages; the page's own status shows it too, so
    // a failed start does not look like one still running.
    const auto fail = [&](const juce::String& error)
    {
        report(error, "Error");
        statusStep(error);
        endFlow();
    };

    // Resets the page and writes startText to both status and output before anything can fail, so
    // the steps below build on it.
    resetPresetAssistantUI();
    generatorStatusLabel.setText("Creating Pure Theory preset...", juce::dontSendNotification);
    currentPresetLabel.setText({}, juce::dontSendNotification);
    appState.setStatusText(startText);
    appState.setAIOutputText(startText);
    updateUIFromAppState();
    getStartedButton.setEnabled(false);
    randomizeButton.setEnabled(false);

    const auto sharedFolder = HearingProfileUtilities::getSharedDataDirectory();
    // Without the shared data folder neither profile library can exist, so the flow stops here.
    if (!sharedFolder.isDirectory())
        return fail("Error: KAVO directory not found");

    report("Updating active profile based on current mode...", "Profile");
    // Only profile1 is needed to go on; profile2 and the mode are only logged.
    const auto active = appState.chooseActiveProfiles();
    const auto& profile1 = active.profile1;
    const auto& profile2 = active.profile2;
    const int mode = active.mode;
    if (profile1.isEmpty())
        return fail("Error: No active hearing profile found even after updating from mode.");

    log("GET STARTED - Using profiles:");
    log("  - Profile 1 (Active): '" + profile1 + "'");
    log("  - Profile 2 (Factory): '" + profile2 + "'");
    // Mode 0 is reported as Newest and any other value as Random.
    log("  - Profile Mode: " + juce::String(mode) + " (" + (mode == 0 ? "Newest" : "Random") + ")");
    statusStep("Using active profile: " + profile1);

    // The id names a file inside one of the two profile libraries; anything leading outside is not used.
    juce::File profileFile;
    // lib/profile is searched first, so an id found in both libraries uses that copy;
    // isInsideFolder refuses an id such as ../name that resolves outside the library.
    for (const auto* library : {"lib/profile", "profile"})
    {
        const auto libraryFolder = sharedFolder.getChildFile(library);
        const auto candidate = libraryFolder.getChildFile(profile1 + ".csv");
        if (candidate.existsAsFile() && platform::isInsideFolder(candidate, libraryFolder))
        {
            profileFile = candidate;
            break;
        }
    }
    // A default File means neither library held an acceptable match.
    if (profileFile == juce::File())
        return fail("Error: Profile file not found at path: " + profile1);

    report("Using hearing profile: " + profileFile.getFullPathName(), "Profile");
    report("Analyzing hearing profile...", "Profile");
    // The analysis runs synchronously here and reports its progress through
    // profileAnalysisProgress.
    const auto profile =
        HearingProfileUtilities::processHearingProfile(profileFile, {}, &profileAnalysisProgress);

    report("Hearing profile analysis results:\n  Low Range Median Loss: " +
               oneDecimal(profile.medianLossLowRange) +
               " dB\n  Mid Range Median Loss: " + oneDecimal(profile.medianLossMidRange) +
               " dB\n  High Range Median Loss: " + oneDecimal(profile.medianLossHighRange) +
               " dB\n  Critical Range Median Loss: " + oneDecimal(profile.medianLossCriticalRange) +
               " dB\n  Maximum Loss: " + oneDecimal(profile.maxLoss) +
               " dB\n  Average Loss: " + oneDecimal(profile.avgLoss) + " dB",
           "Analysis");
    report("Selected limiter category: " + juce::String(profile.limiterCategory) +
               " based on critical range loss of " + oneDecimal(profile.medianLossCriticalRange) + " dB",
           "Limiter");

    const auto targetFile = PresetUtilities::getAutoPresetFolder().getChildFile("Pure_Theory.yaml");

    const float drive = profile.driveValue;
    log("Using drive value from hearing profile analysis: " + twoDecimals(drive) + " dB");
    // Written as not-greater-than so a NaN, which fails every comparison, is refused along with
    // zero and negatives; this exit re-enables the buttons but does not go through report.
    if (!(drive > 0.0f))
    {
        statusStep("ERROR: Could not get valid drive value from hearing profile");
        log("ERROR: Invalid drive value (" + juce::String(drive) + ") for profile: " + profile1);
        return endFlow();
    }

    juce::String limiterName;
    // A category of 0 or below leaves limiterName empty when it is passed to constructPreset.
    if (profile.limiterCategory > 0)
        limiterName = appState.findPresetNameInCategory(
            "limiter",
            profile.limiterCategoryDir + "/" + PresetUtilities::getZerosLimiterName(profile.limiterCategory),
            {});

    log("Using drive value: " + twoDecimals(drive) + " dB");
    statusStep("Creating preset with drive value: " + twoDecimals(drive) +
               " dB\nThis drive value is optimized for your specific hearing profile\nLimiter category: " +
               juce::String(profile.limiterCategory) + " (" + profile.limiterCategoryDir +
               ")\nCritical range loss: " + oneDecimal(profile.medianLossCriticalRange) + " dB");
    statusStep("Building Pure Theory preset with your hearing profile parameters...");

    const auto& subProfiles = PresetUtilities::hearingSubProfiles;
    // nextInt(n) returns 0 to n-1, so any entry of hearingSubProfiles can be chosen, each with
    // equal chance.
    const auto subProfile = subProfiles[platform::threadRandom().nextInt(subProfiles.size())];
    log("Selected sub-profile: " + subProfile);

    // The limiter stands in the base position; the composition finds it in the limiter category.
    PresetParameters parameters;
    // The empty braces leave the other slots at their defaults; besides the startup name and
    // limiter, only drive, profile1, subProfile and the full variant come from this run.
    PresetUtilities::constructPreset(parameters, PresetUtilities::startupPresetName, limiterName, {}, {}, {},
                                     {}, {}, {}, {}, {}, {}, {}, {}, {}, drive, {}, {}, profile1, {},
                                     subProfile, "full", {});

    log("Creating test filter response data to verify graph works");
    const auto testResponse = makeTestResponse();
    log("Created test filter response with " + juce::String((int) testResponse.frequencies.size()) +
        " points");
    updateFilterResponseGraph(testResponse);

    log("Also calling FilterResponseUtilities::displayPresetFilterResponse");
    // Both switches are added after composition and before the display and the save, so both use
    // the same parameter set.
    parameters.emplace("hc_on", "ON");
    parameters.emplace("lim_on", "ON");
    FilterResponseUtilities::displayPresetFilterResponse(parameters, "Direct_Update");

    const auto savedPath = PresetUtilities::savePresetFile(parameters, "Pure_Theory", targetFile,
                                                           "Pure Theory preset with wide band correction",
                                                           "theory,wideband", "full");
    // An empty path from savePresetFile marks a failed save; either branch then redraws and
    // re-enables the buttons.
    if (savedPath.isNotEmpty())
    {
        appState.setSelectedPresetText("Current preset: Pure Theory");
        appState.setInstructionsText(
            "Pure Theory preset created with wide band correction based on your hearing "
            "profile. Restart/Reload KAVO Studio to apply the preset at "
            "Preset/Kavo/Full/User/AUTO/Pure_Theory.");
        appState.setStatusText("\nPure Theory preset created successfully.\n");
        appState.setAIOutputText("\nPure Theory preset created successfully.\nYour hearing profile has been "
                                 "analyzed and a custom preset "
                                 "has been created.\n\nProfile details:\n- Profile path: " +
                                 profile1 +
                                 "\n- Critical range loss: " + oneDecimal(profile.medianLossCriticalRange) +
                                 " dB\n- Limiter category: " + juce::String(profile.limiterCategory) + " (" +
                                 profile.limiterCategoryDir + ")\n- Drive value: " + twoDecimals(drive) +
                                 " dB\n\nRestart/Reload KAVO Studio to apply the preset at "
                                 "Preset/Kavo/Full/User/AUTO/Pure_Theory.");
    }
    else
    {
        appState.setInstructionsText(
            "Error: Failed to create pure theory preset. Please check permissions and try again.");
        appState.setStatusText("Error: Failed to create pure theory preset");
        appState.setAIOutputText(
            "\nError: Failed to create the Pure Theory preset.\nPlease check that you have write "
            "permissions for the KAVO Studio preset directory.");
    }
    updateUIFromAppState();
    endFlow();

    // Builds a second preset after the buttons are back on, whatever the save above did; its file
    // is read back and its data: lines are drawn, and nothing is shown when the path is empty or
    // the file is absent.
    const auto rulePresetPath = PresetUtilities::createPureTheoryPreset(nullptr);
    if (rulePresetPath.isNotEmpty())
        if (const juce::File rulePresetFile(rulePresetPath); rulePresetFile.existsAsFile())
            FilterResponseUtilities::displayPresetFilterResponse(readDataLines(rulePresetFile),
                                                                 "Pure_Theory");
}
