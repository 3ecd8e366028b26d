#pragma once

#include <juce_core/juce_core.h>

#include <array>

// A snapshot of one preset's computed response at the nine key frequencies, with its names and global
// correction settings. The left values come from a profile's second CSV column (the filter's left
// channel), the right values from its third.
struct FilterDataPoint
{
    static constexpr int numKeyFrequencies = 9;
    using Values = std::array<float, numKeyFrequencies>;

    static constexpr Values standardKeyFrequencies{125.0f,  750.0f,   2000.0f,  3525.0f, 5550.0f,
                                                   8000.0f, 11200.0f, 14000.0f, 18000.0f};

    juce::String presetName; // identity of an entry in the list of data points
    juce::String presetDescription;
    juce::String profilePath1;
    juce::String profilePath2;
    juce::String subProfile1;
    juce::String subProfile2;
    double glob_corr_up = 0.0;
    double glob_corr_down = 0.0;
    double max_corr_db = 0.0;
    double glob_lr_mono = 0.0;
    int stereoMode = 0; // 0 MS, 1 LR-C, 2 LR-S

    Values keyFrequencies = standardKeyFrequencies;
    Values leftLoss{};
    Values rightLoss{};
    Values leftGain{};
    Values rightGain{};
    Values leftWeightedCorrection{};
    Values rightWeightedCorrection{};
    Values leftRatio{};
    Values rightRatio{};

    // Ratio of weighted correction to hearing value, 0 where the hearing value is 0.
    void computeCorrectionRatios() noexcept;
};
