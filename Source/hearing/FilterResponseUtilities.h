#pragma once

#include "hearing/FilterDataPoint.h"
#include "hearing/FilterParameters.h"
#include "hearing/HearingProfileData.h"
#include "hearing/HearingProfileUtilities.h"
#include "hearing/KAVOFilterProcessor.h"
#include "presets/PresetParameters.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace testsupport
{
struct FilterDataPointsAccess;
}

// Computes a preset's correction response from two hearing profiles, keeps a data point per preset
// and renders the analysis texts that the AI assistant puts into its prompts.
//
// The work itself reads nothing shared: the caller hands in how to look up profiles, drives, the active
// profile and the latest response. The members marked "application state" below read AppState instead
// and are defined in the app layer (Source/app/FilterResponseUtilities_AppState.cpp).
//
// Threads: a computation (profile lookups, solver, storing the latest response in AppState, capturing
// the data point and calling the response callback) runs as a whole under AppState's lock, so
// computations from several threads run one at a time and each data point records the response
// computed for its own preset. Callbacks run on the computing thread with that lock held: they must
// not wait for another thread (the main window's callback posts to the message thread and returns).
// The data-point list has a lock of its own, taken only while a point is stored or the list copied.
class FilterResponseUtilities
{
public:
    using FilterResponse = KAVOFilterProcessor::FilterResponse;
    using FilterResponseCallback = std::function<void(const FilterResponse&)>;
    using ProfilePoints = KAVOFilterProcessor::ProfilePoints;
    // A profile's record by its id, default when there is none (the application state's lookup in the
    // app). A calculation asks for profile 1, then profile 2; a capture for profile 1, then profile 2
    // when it has an id.
    using ProfileLookup = std::function<HearingProfileData(const juce::String& profileId)>;
    // Stores a computed response as the latest (AppState's in the app).
    using ResponseStore = std::function<void(const FilterResponse&)>;

    FilterResponseUtilities() = delete;

    // num_band, the eight crossover sets and the eight band-parameter sets of a preset.
    static constexpr int numBandArrays = 1 + 2 * KAVOFilterSolver::numBandGroups;

    //==============================================================================================
    // Calculation

    // What one computation produced, with what its caller reports about the inputs.
    struct Computation
    {
        FilterResponse response;
        // The parameters with the defaults of the missing global values inserted.
        PresetParameters values;
        // The band arrays the parameters held, as readFilterBandParameters reports them.
        std::array<bool, numBandArrays> found{};
        // ht_mode "S": computed from the first profile's levels alone.
        bool singleProfileMode = false;
    };

    // The computation itself: two profiles' data and a preset's parameters in, the 37-point response
    // out. It touches no AppState, lock, log or callback (only the processor's own diagnostic
    // listings), so it may run on any thread, beside other computations. The profile ids are handed
    // on to the solver as the profiles' locations.
    static Computation computeFilterResponse(const HearingProfileData& profile1,
                                             const HearingProfileData& profile2,
                                             const PresetParameters& parameters,
                                             const juce::String& profilePath1,
                                             const juce::String& profilePath2);

    // The calculation's own part, on the profiles the lookup gives: looks both up (profile 1 alone when
    // profile 2 is incomplete), computes the response and logs what it found and produced. Stores and
    // calls nothing; empty when profile 1 has no data.
    static std::optional<Computation> calculateFilterResponse(const ProfileLookup& lookUpProfile,
                                                              const juce::String& profilePath1,
                                                              const juce::String& profilePath2,
                                                              const PresetParameters& parameters);

    // Looks both profiles up (profile 1 alone when profile 2 is missing), computes the response, hands
    // it to the store, captures the preset's data point, then hands the response to the callback, else
    // to the process-wide callback. Nothing happens beyond logging when profile 1 has no data. The
    // caller runs it one computation at a time.
    static void calculateAndOutputFilterResponse(const ProfileLookup& lookUpProfile,
                                                 const ResponseStore& storeResponse,
                                                 const juce::String& profilePath1,
                                                 const juce::String& profilePath2,
                                                 const PresetParameters& parameters,
                                                 const FilterResponseCallback& callback);

    // Application state: the same on AppState's profiles, storing the response in AppState, under
    // AppState's lock.
    static void calculateAndOutputFilterResponse(const juce::String& profilePath1,
                                                 const juce::String& profilePath2,
                                                 const PresetParameters& parameters,
                                                 FilterResponseCallback callback);

    // Application state: the same for AppState's active profiles (chosen by the profile mode first when
    // profile 1 is empty); the response goes to the process-wide callback.
    static void displayPresetFilterResponse(const PresetParameters& parameters,
                                            const juce::String& presetName);

    // Replaces the process-wide callback (empty until the main window installs its own).
    static void setGlobalFilterResponseCallback(FilterResponseCallback callback);

    // Band arrays of a preset, per group in the order ref, htb, ms_m, ms_s, lr_p, lr_l, lr_r, cr.
    struct FilterBandParameters
    {
        KAVOFilterSolver::NumBandArray numBand{};
        std::array<KAVOFilterSolver::CrossoverArray, KAVOFilterSolver::numBandGroups> crossovers{};
        std::array<KAVOFilterSolver::BandParameterArray, KAVOFilterSolver::numBandGroups> bandParameters{};
    };

    // The key's value as a comma list (at most n numbers), else the per-element keys key_i then key[i].
    // Returns whether anything was found; an empty value counts as not found.
    static bool readParameterArray(const PresetParameters& parameters, const juce::String& key,
                                   double* values, int n);
    // The same for the 18 band parameters: key_b_p then key[b][p], stored at 3 * b + p.
    static bool readBandParamArray(const PresetParameters& parameters, const juce::String& key,
                                   double* values);
    // Fills every array; returns the found flags: num_band, the eight crossover sets, the eight
    // band-parameter sets.
    static std::array<bool, numBandArrays> readFilterBandParameters(const PresetParameters& parameters,
                                                                    FilterBandParameters& bands);

    //==============================================================================================
    // Filter data points

    // Application state: builds the data point of the response AppState holds (the one just computed
    // for this preset, as the calculation calls it under the same lock) and stores it.
    static void captureFilterDataForPreset(const juce::String& profilePath1, const juce::String& profilePath2,
                                           const juce::String& presetName,
                                           const juce::String& presetDescription,
                                           const PresetParameters& parameters);
    // The same with the profiles from the lookup and the response given: the data point of that
    // response is built and stored.
    static void captureFilterDataForPreset(const ProfileLookup& lookUpProfile, const FilterResponse& response,
                                           const juce::String& profilePath1, const juce::String& profilePath2,
                                           const juce::String& presetName,
                                           const juce::String& presetDescription,
                                           const PresetParameters& parameters);

    static FilterParameters extractFilterParameters(const PresetParameters& parameters,
                                                    const juce::String& profilePath2, bool& dualProfile,
                                                    juce::String& profileLocation1,
                                                    juce::String& profileLocation2, juce::String& subProfile1,
                                                    juce::String& subProfile2);

    // The response's filter values are used when its frequency list is not empty, else the processor's
    // last response. Lists shorter than the frequency list read as 0 where they end.
    static FilterDataPoint
    makeFilterDataPoint(const KAVOFilterProcessor& processor, const ProfilePoints& profileRows,
                        double glob_corr_up, double glob_corr_down, double max_corr_db, double glob_lr_mono,
                        int stereoMode, const juce::String& presetName, const juce::String& presetDescription,
                        const juce::String& profilePath1, const juce::String& profilePath2,
                        const juce::String& subProfile1, const juce::String& subProfile2,
                        const FilterResponse& response);

    // Index of the first row nearest the frequency, or -1 for no rows or an empty first row.
    static int findNearestProfilePoint(const ProfilePoints& profileRows, float frequency);

    // Replaces the entry of the same preset name, appending the point as the latest.
    static void storeFilterDataPoint(const FilterDataPoint& point);
    // A copy of the list, the most recently stored point last.
    static std::vector<FilterDataPoint> getFilterDataPoints();

    // Rows {frequency, rightResultsClean, leftResultsClean} of a profile; a missing level reads as 0.
    static ProfilePoints makeProfileRows(const HearingProfileData& profile);

    //==============================================================================================
    // Analysis texts

    static const juce::String noFilterDataText; // "No filter data available for analysis."

    // What the analysis texts read besides the data points (AppState's in the app). Each is asked at
    // the step that needs it, in the order the steps log.
    struct AnalysisSources
    {
        ProfileLookup lookUpProfile;
        // The stored drive of a profile, 0 when there is none.
        std::function<float(const juce::String& profileId)> lookUpDrive;
        // The active profile 1.
        std::function<juce::String()> activeProfile;
        // The latest computed response (empty lists when there is none).
        std::function<FilterResponse()> latestResponse;
        // A factory limiter preset by its full name, for recalculating a drive.
        std::function<HearingProfileUtilities::LimiterPreset(const juce::String& presetName)>
            lookUpLimiterPreset;
    };

    // The latest data point as text; also writes "filter_analysis.json" into the private temp folder.
    static juce::String getFilterDataForAIAnalysis(const AnalysisSources& sources);
    // The active profile (and the latest response, when there is one) as text; also writes
    // "hearing_profile_analysis.json" or "filter_analysis.json".
    static juce::String getFilterDataFromHearingProfile(const AnalysisSources& sources);

    // Application state: the same with AppState as the sources.
    static juce::String getFilterDataForAIAnalysis();
    static juce::String getFilterDataFromHearingProfile();

private:
    // Empties the list; tests start from a known state with it.
    static void clearFilterDataPoints();
    friend struct testsupport::FilterDataPointsAccess;
};
