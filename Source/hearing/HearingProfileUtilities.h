#pragma once

#include "hearing/HearingProfileData.h"

#include <functional>

// Reads hearing-profile CSV files (header line, then "frequency,right dB,left dB" rows) and analyses
// them against the reference curve: range medians, a limiter category from 1 to 4 and a limiter drive
// taken from the category's factory limiter preset in the application state.
class HearingProfileUtilities
{
public:
    HearingProfileUtilities() = delete;

    // A hearing profile is a few kilobytes; a file above this is refused, never read.
    static constexpr juce::int64 maxProfileFileBytes = 1 << 20;

    // Level lists, loss lists, range medians, maxLoss and avgLoss; the other fields stay default.
    static HearingProfileData readProfile(const juce::File& profileFile);

    // 0 for an empty list; sorts the list in place.
    static float calculateMedian(juce::Array<float>& values);

    // Reads the file and returns the category (1 to 4) of its critical-range median.
    static int calculateLimiterCategory(const juce::File& profileFile);

    // The category for a critical-range median loss: < 9 dB gives 1, < 14 gives 2, < 19 gives 3, else 4.
    static int getLimiterCategoryForLoss(float criticalRangeLoss);
    // "0-3dBCorr", "4-7dBCorr", "7-10dBCorr" or "9-15dBCorr"; any other number gives "0-3dBCorr".
    static juce::String getLimiterCategoryDir(int category);

    // The larger of the drive calculated from the position of the loss in the category's range and the
    // drive of the category's "Zeros_SizeIn" limiter preset; 0 when that preset or its drive is missing.
    // presetName and fallbackDrive are accepted and not read: the preset name follows from the category.
    static float calculateDriveValue(int category, const juce::String& presetName, float fallbackDrive,
                                     float criticalRangeLoss, juce::String* report);

    // The whole analysis of one file, which is read once. An empty display name means the file name
    // without extension. When loggedLines is given, it also receives every line that is logged.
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
