#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>

// The work of one randomized preset, free of any window: draw sub-presets for the active hearing
// profile, add a random filter size, stereo mode and hearing sub-profile, compose the preset (which
// computes its response and hands it to the process-wide response callback) and save it as
// <preset name>.yaml in the AUTO preset folder.
//
// Runs on any thread. It reads and writes shared state only through AppState's own operations and
// reports through the hooks, which say what the user sees; it touches no component.
class RandomizedPresetJob
{
public:
    RandomizedPresetJob() = delete;

    // The hearing profiles the job works with, read in one hold of AppState's lock.
    struct ProfileState
    {
        juce::String profile1;
        juce::String profile2;
        int mode = 0;
        int limiterCategory = 0;
        float drive = 0.0f;
    };

    // The sub-preset chosen per category ("base", "limiter", ... "conv") and the drive line's value.
    struct Selections
    {
        std::map<juce::String, juce::String> subPresets;
        float drive = 0.0f;

        juce::String get(const juce::String& category) const;
    };

    // The job's own random choices.
    struct Draws
    {
        juce::String filterSize;
        juce::String stereoMode;
        juce::String subProfile;
    };

    enum class Outcome
    {
        saved,
        noActiveProfile,
        noSharedFolder,
        invalidDrive,
        saveFailed,
        stopped
    };

    struct Result
    {
        Outcome outcome = Outcome::stopped;
        juce::String presetName;
        juce::String filePath; // the written file; empty unless saved
        ProfileState profiles;
        Draws draws;
        float drive = 0.0f;

        bool wasSaved() const noexcept { return outcome == Outcome::saved; }
        // The error line shown for a failed job; empty for a saved preset.
        juce::String getErrorText() const;
    };

    struct Hooks
    {
        // Progress lines of the job, on the job's thread; the preset draw calls it on the message
        // thread. Copied into posted steps, so it must stay safe to call after the job has ended.
        std::function<void(const juce::String&)> progress;
        // The preset store is empty (nothing is loaded here).
        std::function<void()> presetStoreEmpty;
        // The preset is about to be composed; the text explains what was chosen.
        std::function<void(const juce::String& explanation)> composing;
        // True when the job should stop early (the window is closing).
        std::function<bool()> shouldStop;
    };

    static Result run(const juce::String& presetName, const Hooks& hooks);

    // The selection lines of PresetUtilities::generateRandomPreset: "category:name" lines and one
    // "drive:" line; prefixes are case-sensitive, a later line of a category replaces an earlier one.
    static Selections parseSelectionLines(const juce::StringArray& lines);

    // Filter size, stereo mode and sub-profile of hearing profile 1, drawn in that order.
    static Draws drawRandomChoices(juce::Random& random);

    // Updates the active profiles from the profile mode and reads them with their analysis values.
    static ProfileState chooseProfiles();

    // The text shown while a job starts, and the one shown once its choices are made.
    static juce::String buildStartExplanation(const juce::String& presetName);
    static juce::String buildExplanation(const juce::String& presetName, const ProfileState& profiles,
                                         const Draws& draws);

    inline static const juce::StringArray filterSizes{"4096", "8192", "16384"};
    inline static const juce::StringArray stereoModes{"MS", "LR-C", "LR-S"};
    inline static const juce::StringArray subPresetCategories{
        "base", "limiter", "profile", "ref", "cr", "hpb", "lr", "lrl", "lrr", "ms", "msm", "mss", "conv"};

    static constexpr const char* notes = "Randomized preset with selected subpresets";
    static constexpr const char* tags = "random,subpresets";
};
