#pragma once

#include "hearing/KAVOFilterSolver.h"

#include <juce_core/juce_core.h>

#include <array>

// A preset's filter settings as the filter-data capture reads them from its parameter map. Only the
// global correction values, the stereo mode and (beside it) the sub-profiles reach a data point.
struct FilterParameters
{
    double glob_corr_up = 0.0;
    double glob_corr_down = 0.0;
    double max_corr_db = 0.0;
    double glob_lr_mono = 0.0;
    double max_stereo_corr = 0.0;
    double ht_blend = 0.0;
    double ms_blend = 0.0;
    double smooth = 0.0;
    double fir_size = 0.0;
    double outlier_threshold_db = 0.0;
    int stereoMode = 0; // "MS" 0, "LR-C" 1, "LR-S" 2, anything else 0
    juce::String hc_on;
    juce::String cnv_glob_on;
    juce::String lim_on;
    // Per band group in the order ref, htb, ms_m, ms_s, lr_p, lr_l, lr_r, cr.
    KAVOFilterSolver::NumBandArray num_band{};
    std::array<KAVOFilterSolver::CrossoverArray, KAVOFilterSolver::numBandGroups> cv_band_freq{};
    std::array<KAVOFilterSolver::BandParameterArray, KAVOFilterSolver::numBandGroups> band_param{};
};
