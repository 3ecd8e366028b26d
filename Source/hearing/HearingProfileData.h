#pragma once

#include <juce_core/juce_core.h>

// One analysed hearing profile. A plain value record: copied whole wherever it is passed; a
// default-made record has empty texts, zero numbers and empty lists.
struct HearingProfileData
{
    juce::String name;
    // Path relative to the profile library without ".csv", with the platform's separators; the
    // profile's id in the application state.
    juce::String profilePath;

    // Median two-ear losses (dB) of the low (20-250 Hz), mid (250-2000 Hz], high (2000-20000 Hz] and
    // critical (500-4000 Hz) ranges.
    float medianLossLowRange = 0.0f;
    float medianLossMidRange = 0.0f;
    float medianLossHighRange = 0.0f;
    float medianLossCriticalRange = 0.0f;
    float maxLoss = 0.0f;
    float avgLoss = 0.0f;

    int limiterCategory = 0; // 1 to 4 once analysed
    juce::String limiterCategoryDir;
    float driveValue = 0.0f; // dB
    juce::String driveAnalysisDetails;

    juce::Array<float> freqReducedClean;     // Hz, first CSV column
    juce::Array<float> rightResultsClean;    // dB, second CSV column
    juce::Array<float> leftResultsClean;     // dB, third CSV column
    juce::Array<float> leftHearingLossData;  // left level minus the reference level, per paired row
    juce::Array<float> rightHearingLossData; // right level minus the reference level, per paired row
};
