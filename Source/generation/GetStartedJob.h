#pragma once

#include "hearing/FilterResponse.h"
#include "hearing/HearingProfileData.h"
#include "presets/PresetParameters.h"

#include <juce_core/juce_core.h>

#include <functional>

// The work behind "Get Started", free of any window: analyse the active hearing profile, compose the
// "Pure_Theory" preset from it, show its response and save it in the AUTO preset folder. A second,
// rule-based build of the same preset (PresetUtilities::createPureTheoryPreset) follows once the window
// has shown the result.
//
// Runs on the calling thread and blocks it for the analysis, the composition and the save. It reports
// through the hooks, which say what the user sees; it touches no component.
class GetStartedJob
{
public:
    GetStartedJob() = delete;

    enum class Outcome
    {
        saved,
        noSharedFolder,
        noActiveProfile,
        noProfileFile,
        invalidDrive,
        saveFailed
    };

    struct Result
    {
        Outcome outcome = Outcome::noSharedFolder;
        juce::String profile1;      // the active profile 1, once chosen
        HearingProfileData profile; // its analysis, once made
        juce::String savedPath;     // the written file; empty unless saved

        // True once a preset was composed (saved or not): the rule-based build follows then.
        bool wasComposed() const noexcept;
        // The error reported with the source "Error" for a job that found nothing to work on; empty
        // otherwise.
        juce::String getSetupErrorText() const;
    };

    struct Hooks
    {
        // AppState::reportStatus with this source, then the window's refresh.
        std::function<void(const juce::String& text, const juce::String& source)> report;
        // A step of the page's own status: the status line and the growing output text.
        std::function<void(const juce::String& text)> statusStep;
        // The synthetic response drawn before the real one, so a broken graph shows at once.
        std::function<void(const FilterResponse&)> showResponse;
        // Progress texts of the profile analysis.
        std::function<void(const juce::String&)> analysisProgress;
    };

    static Result run(const Hooks& hooks);

    // The rule-based Pure Theory build, replacing the file run() wrote, and the display of its response.
    static void buildRulePreset();

    // The synthetic curve: 38 points from 20 Hz, the left curve 2 dB above the right one.
    static FilterResponse makeTestResponse();

    // Computes and shows the response of a saved preset file, its data read by the preset reader.
    static void displaySavedPresetResponse(const juce::File& presetFile);
};
