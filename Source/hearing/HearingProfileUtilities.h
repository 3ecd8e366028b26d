#pragma once

#include "hearing/HearingProfileData.h"

#include <array>
#include <functional>

// Reads hearing-profile CSV files (header line, then "frequency,right dB,left dB" rows) and analyses
// them against the reference curve: range medians, a limiter category from 1 to 4 and a limiter drive
// taken from the category's factory limiter preset.
//
// The analysis itself reads nothing shared: the caller hands in the reference curve and the limiter
// presets. The overloads without them ("application state" below) take both from AppState and are
// defined in the app layer (Source/app/HearingProfileUtilities_AppState.cpp).
class HearingProfileUtilities
{
public:
    HearingProfileUtilities() = delete;

    // A category's factory limiter preset as the preset store holds it: its full name (empty when the
    // store has none) and its "lim_drive" text (empty when the preset has none).
    struct LimiterPreset
    {
        juce::String name;
        juce::String driveText;
    };

    // What analysing a profile takes from outside the file.
    struct AnalysisInputs
    {
        // The reference levels, one per standard frequency in ascending order; no loss is computed
        // when it is not a non-empty list.
        juce::var referenceCurve;
        // The limiter presets of categories 1 to 4, looked up by getLimiterPresetName.
        std::array<LimiterPreset, 4> limiterPresets;
    };

    // The name of a category's factory limiter preset, "<category dir>/<category>_Zeros_SizeIn".
    static juce::String getLimiterPresetName(int category);

    // A hearing profile is a few kilobytes; a file above this is refused, never read.
    static constexpr juce::int64 maxProfileFileBytes = 1 << 20;

    // Level lists, loss lists, range medians, maxLoss and avgLoss; the other fields stay default.
    static HearingProfileData readProfile(const juce::File& profileFile, const juce::var& referenceCurve);
    // Application state: with AppState's reference curve.
    static HearingProfileData readProfile(const juce::File& profileFile);

    // 0 for an empty list; sorts the list in place.
    static float calculateMedian(juce::Array<float>& values);

    // Reads the file and returns the category (1 to 4) of its critical-range median.
    static int calculateLimiterCategory(const juce::File& profileFile, const juce::var& referenceCurve);
    // Application state: with AppState's reference curve.
    static int calculateLimiterCategory(const juce::File& profileFile);

    // The category for a critical-range median loss: < 9 dB gives 1, < 14 gives 2, < 19 gives 3, else 4.
    static int getLimiterCategoryForLoss(float criticalRangeLoss);
    // "0-3dBCorr", "4-7dBCorr", "7-10dBCorr" or "9-15dBCorr"; any other number gives "0-3dBCorr".
    static juce::String getLimiterCategoryDir(int category);

    // The larger of the drive calculated from the position of the loss in the category's range and the
    // drive of the category's "Zeros_SizeIn" limiter preset; 0 when that preset or its drive is missing.
    // The category's limiter preset is handed in.
    static float calculateDriveValue(int category, float criticalRangeLoss,
                                     const LimiterPreset& limiterPreset, juce::String* report);
    // Application state: the same with AppState's limiter preset of the category. presetName and
    // fallbackDrive are accepted and not read: the preset name follows from the category.
    static float calculateDriveValue(int category, const juce::String& presetName, float fallbackDrive,
                                     float criticalRangeLoss, juce::String* report);

    // The whole analysis of one file, which is read once. An empty display name means the file name
    // without extension. When loggedLines is given, it also receives every line that is logged.
    static HearingProfileData processHearingProfile(const juce::File& profileFile,
                                                    const juce::String& displayName,
                                                    std::function<void(const juce::String&)> progressCallback,
                                                    const AnalysisInputs& inputs,
                                                    juce::StringArray* loggedLines = nullptr);
    // Application state: with AppState's analysis inputs.
    static HearingProfileData processHearingProfile(const juce::File& profileFile,
                                                    const juce::String& displayName,
                                                    std::function<void(const juce::String&)> progressCallback,
                                                    juce::StringArray* loggedLines = nullptr);

    // The shared data folder, after creating it and its standard subfolders when missing. Creation
    // failures are not reported: callers test that the folder exists.
    static juce::File getSharedDataDirectory();

    // The profile id of a file: the part of its full path after the last "lib/profile/" (or the first
    // of "lib\profile\", "profile/", "profile\" that occurs), else the file name; without ".csv".
    static juce::String getProfilePathForFile(const juce::File& profileFile);
};
