/*
 * Builds, stores and lists per-preset snapshots of hearing loss, filter gain and weighted
 * correction at a fixed set of key frequencies. captureFilterDataForPreset drives the work. It
 * looks up the profiles through the caller's lookup and reads the preset's settings with
 * extractFilterParameters. If the given response has data, makeFilterDataPoint samples the primary
 * profile rows and that response at each key frequency, and storeFilterDataPoint then replaces any
 * earlier entry with the same preset name. Stored points sit in a file-level list behind their own
 * mutex; getFilterDataPoints hands out a copy and clearFilterDataPoints empties it. Nothing here
 * computes a response, so one must already exist before capture.
 */
#include "hearing/FilterResponseUtilities.h"

#include "presets/ParameterValue.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace
{
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

// One entry per preset name, the latest last. Its own lock is held only to store a point or copy the
// list, so a reader sees each point whole; a capture stores while its computation still holds
// AppState's lock, and nothing takes AppState's lock while holding this one.
std::mutex s_filterDataPointsLock;
std::vector<FilterDataPoint> s_filterDataPoints;

// Returns the value of the first key present, in the order given, so the bracket spelling wins
// when both spellings exist.
juce::String firstPresent(const PresetParameters& parameters, std::initializer_list<const char*> keys,
                          const juce::String& fallback)
{
    for (const auto* key : keys)
    {
        const auto found = parameters.find(key);
        if (found != parameters.end())
            return found->second;
    }
    return fallback;
}

// A list entry, or 0 where a list shorter than the frequency list ends.
float valueAt(const std::vector<float>& list, size_t index)
{
    return index < list.size() ? list[index] : 0.0f;
}

// The first index with the smallest distance to the frequency, in single precision.
size_t nearestIndex(const std::vector<float>& frequencies, float frequency)
{
    // An empty list returns index 0; makeFilterDataPoint calls this only on a nonempty list, and
    // valueAt guards the lookup in any case.
    size_t best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (size_t j = 0; j < frequencies.size(); ++j)
    {
        const float distance = std::abs(frequencies[j] - frequency);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = j;
        }
    }
    return best;
}
} // namespace

FilterParameters FilterResponseUtilities::extractFilterParameters(
    const PresetParameters& parameters, const juce::String& profilePath2, bool& dualProfile,
    juce::String& profileLocation1, juce::String& profileLocation2, juce::String& subProfile1,
    juce::String& subProfile2)
{
    // Dual mode depends only on whether a second path was passed, not on any preset key.
    dualProfile = profilePath2.isNotEmpty();

    FilterParameters result;
    // An absent key leaves the FilterParameters default in place rather than writing 0.
    auto readNumber = [&parameters](const juce::String& key, double& target)
    {
        const auto found = parameters.find(key);
        if (found != parameters.end())
            target = parametervalue::toNumber(found->second);
    };
    auto readText = [&parameters](const juce::String& key, juce::String& target)
    {
        const auto found = parameters.find(key);
        if (found != parameters.end())
            target = found->second;
    };

    readNumber("glob_corr_up", result.glob_corr_up);
    readNumber("glob_corr_down", result.glob_corr_down);
    readNumber("max_corr_db", result.max_corr_db);
    readNumber("glob_lr_mono", result.glob_lr_mono);
    readNumber("max_stereo_corr", result.max_stereo_corr);
    readNumber("ht_blend", result.ht_blend);
    readNumber("ms_blend", result.ms_blend);
    readNumber("smooth", result.smooth);
    readNumber("fir_size", result.fir_size);
    readNumber("outlier_threshold_db", result.outlier_threshold_db);
    readText("hc_on", result.hc_on);
    readText("cnv_glob_on", result.cnv_glob_on);
    readText("lim_on", result.lim_on);

    // "LR-C" maps to 1 and "LR-S" to 2. An absent key or any other text, a numeric string
    // included, leaves 0, whereas computeFilterResponse reads stereo_mode as a number.
    result.stereoMode = 0;
    const auto stereoMode = parameters.find("stereo_mode");
    if (stereoMode != parameters.end())
    {
        if (stereoMode->second == "LR-C")
            result.stereoMode = 1;
        else if (stereoMode->second == "LR-S")
            result.stereoMode = 2;
    }

    // Same group order as bandGroupNames in the computation file. Only the underscore element keys
    // are read here, never the bracket spelling or the comma-list form.
    const std::array<const char*, KAVOFilterSolver::numBandGroups> groups{"ref",  "htb",  "ms_m", "ms_s",
                                                                          "lr_p", "lr_l", "lr_r", "cr"};
    for (size_t g = 0; g < groups.size(); ++g)
    {
        const juce::String group(groups[g]);
        readNumber("num_band_" + group, result.num_band[g]);
        for (size_t j = 0; j < KAVOFilterSolver::numCrossovers; ++j)
            readNumber("cv_band_freq_" + group + "_" + juce::String((int) j), result.cv_band_freq[g][j]);
        for (int b = 0; b < 6; ++b)
            for (int p = 0; p < 3; ++p)
                readNumber("band_param_" + group + "_" + juce::String(b) + "_" + juce::String(p),
                           result.band_param[g][(size_t) (b * 3 + p)]);
    }

    // Both sub-profiles default to "erb" when neither spelling is present. Locations default to
    // empty, which captureFilterDataForPreset then replaces with the paths it was given.
    subProfile1 = firstPresent(parameters, {"ht_sub_profile[0]", "ht_sub_profile_0"}, "erb");
    subProfile2 = firstPresent(parameters, {"ht_sub_profile[1]", "ht_sub_profile_1"}, "erb");
    profileLocation1 = firstPresent(parameters, {"ht_profile_loc[0]", "ht_profile_loc_0"}, {});
    profileLocation2 = firstPresent(parameters, {"ht_profile_loc[1]", "ht_profile_loc_1"}, {});
    return result;
}

// Compares the frequency with each row's first entry and skips empty rows. It returns -1 when
// there are no rows or when the first row is empty, even if later rows are not, and a strict
// less-than keeps the earlier row on a tie.
int FilterResponseUtilities::findNearestProfilePoint(const ProfilePoints& profileRows, float frequency)
{
    if (profileRows.empty() || profileRows.front().empty())
        return -1;

    int best = -1;
    float bestDistance = std::numeric_limits<float>::max();
    for (size_t i = 0; i < profileRows.size(); ++i)
    {
        if (profileRows[i].empty())
            continue;
        const float distance = std::abs((float) profileRows[i][0] - frequency);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = (int) i;
        }
    }
    return best;
}

FilterDataPoint FilterResponseUtilities::makeFilterDataPoint(
    const KAVOFilterProcessor& processor, const ProfilePoints& profileRows, double glob_corr_up,
    double glob_corr_down, double max_corr_db, double glob_lr_mono, int stereoMode,
    const juce::String& presetName, const juce::String& presetDescription, const juce::String& profilePath1,
    const juce::String& profilePath2, const juce::String& subProfile1, const juce::String& subProfile2,
    const FilterResponse& response)
{
    FilterDataPoint point;
    point.presetName = presetName;
    point.presetDescription = presetDescription;
    point.profilePath1 = profilePath1;
    point.profilePath2 = profilePath2;
    point.subProfile1 = subProfile1;
    point.subProfile2 = subProfile2;
    point.glob_corr_up = glob_corr_up;
    point.glob_corr_down = glob_corr_down;
    point.max_corr_db = max_corr_db;
    point.glob_lr_mono = glob_lr_mono;
    point.stereoMode = stereoMode;

    // Only the frequency list decides: a response with frequencies overrides the processor's
    // stored response even if its magnitude lists are empty, in which case valueAt yields zeros.
    const FilterResponse* chosen = &processor.getFilterResponse();
    if (!response.frequencies.empty())
    {
        chosen = &response;
        log("Using filter response override with " + juce::String((int) response.frequencies.size()) +
            " points");
        log("First override magnitude: L=" + juce::String(valueAt(response.leftMagnitudes, 0)) +
            "dB, R=" + juce::String(valueAt(response.rightMagnitudes, 0)) + "dB");
    }
    else
    {
        log("Using filter response from processor");
    }

    // A missing column in a short row reads as 0 instead of indexing past the row's end.
    auto rowValue = [](const std::vector<double>& row, size_t index)
    { return index < row.size() ? (float) row[index] : 0.0f; };

    for (size_t i = 0; i < (size_t) FilterDataPoint::numKeyFrequencies; ++i)
    {
        const float key = point.keyFrequencies[i];

        const int row = findNearestProfilePoint(profileRows, key);
        // With no usable profile row, the loss entries keep the defaults FilterDataPoint gives
        // them.
        if (row >= 0)
        {
            point.leftLoss[i] = rowValue(profileRows[(size_t) row], 1);
            point.rightLoss[i] = rowValue(profileRows[(size_t) row], 2);
        }

        if (!chosen->frequencies.empty())
        {
            // No interpolation; the nearest response entry is taken as is. With entries at 900 and
            // 1100 Hz and a 1000 Hz key, the tie goes to the earlier 900 Hz entry.
            const size_t j = nearestIndex(chosen->frequencies, key);
            point.leftGain[i] = valueAt(chosen->leftMagnitudes, j);
            point.rightGain[i] = valueAt(chosen->rightMagnitudes, j);
            point.leftWeightedCorrection[i] = valueAt(chosen->leftWeightedCorrection, j);
            point.rightWeightedCorrection[i] = valueAt(chosen->rightWeightedCorrection, j);
        }

        if (i == 0)
            log("Extracting filter gain for frequency " + juce::String(key) + "Hz: L=" +
                juce::String(point.leftGain[0]) + "dB, R=" + juce::String(point.rightGain[0]) + "dB");
    }

    // Called once, after every key frequency has been filled.
    point.computeCorrectionRatios();
    return point;
}

void FilterResponseUtilities::storeFilterDataPoint(const FilterDataPoint& point)
{
    const std::lock_guard<std::mutex> lock(s_filterDataPointsLock);
    // Erase, then append: the list keeps one entry per preset name, and recapturing a preset moves
    // it to the end as the latest.
    s_filterDataPoints.erase(std::remove_if(s_filterDataPoints.begin(), s_filterDataPoints.end(),
                                            [&point](const FilterDataPoint& existing)
                                            { return existing.presetName == point.presetName; }),
                             s_filterDataPoints.end());
    s_filterDataPoints.push_back(point);
}

std::vector<FilterDataPoint> FilterResponseUtilities::getFilterDataPoints()
{
    const std::lock_guard<std::mutex> lock(s_filterDataPointsLock);
    // Returns a copy made under the lock, so callers iterate it without holding the lock.
    return s_filterDataPoints;
}

void FilterResponseUtilities::clearFilterDataPoints()
{
    const std::lock_guard<std::mutex> lock(s_filterDataPointsLock);
    s_filterDataPoints.clear();
}

void FilterResponseUtilities::captureFilterDataForPreset(
    const ProfileLookup& lookUpProfile, const FilterResponse& response, const juce::String& profilePath1,
    const juce::String& profilePath2, const juce::String& presetName, const juce::String& presetDescription,
    const PresetParameters& parameters)
{
    log("Capturing filter data for preset: " + presetName);
    log("Validating primary profile path: " + profilePath1);
    // An empty primary path ends the capture before any lookup or store.
    if (profilePath1.isEmpty())
    {
        log("ERROR: Primary hearing profile path is empty");
        return;
    }
    log("Primary profile path validation successful");
    log("Retrieved AppState instance");
    log("Getting hearing profile data from AppState...");

    const auto primary = lookUpProfile(profilePath1);
    log("Primary profile data retrieved: " + juce::String(primary.freqReducedClean.size()) +
        " frequency points");

    // Without a second path the secondary is a copy of the primary.
    HearingProfileData secondary;
    if (profilePath2.isNotEmpty())
    {
        secondary = lookUpProfile(profilePath2);
        log("Secondary profile data retrieved: " + juce::String(secondary.freqReducedClean.size()) +
            " frequency points");
    }
    else
    {
        log("No secondary profile path provided, using primary profile data for both channels");
        secondary = primary;
    }
    log("Dual mode: " + juce::String(profilePath2.isNotEmpty() ? "YES" : "NO"));

    log("Extracting filter parameters from preset...");
    bool dualProfile = false;
    juce::String profileLocation1, profileLocation2, subProfile1, subProfile2;
    const auto filterParameters = extractFilterParameters(
        parameters, profilePath2, dualProfile, profileLocation1, profileLocation2, subProfile1, subProfile2);
    log("Filter parameters extracted successfully");
    log("Filter parameters: glob_corr_up=" + juce::String(filterParameters.glob_corr_up) +
        ", glob_corr_down=" + juce::String(filterParameters.glob_corr_down) +
        ", max_corr_db=" + juce::String(filterParameters.max_corr_db) +
        ", stereo_mode=" + juce::String(filterParameters.stereoMode));

    // Locations named in the parameters take precedence over the paths passed in.
    if (profileLocation1.isNotEmpty())
    {
        log("Using profile path from parameters: " + profileLocation1);
    }
    else
    {
        profileLocation1 = profilePath1;
        log("No profile path in parameters, using provided path: " + profileLocation1);
    }
    if (profileLocation2.isNotEmpty())
    {
        log("Using secondary profile path from parameters: " + profileLocation2);
    }
    else
    {
        // With no second path, the second location falls back to the primary path.
        profileLocation2 = dualProfile ? profilePath2 : profilePath1;
        log("No secondary profile path in parameters, using: " + profileLocation2);
    }

    log("Creating KAVOFilterProcessor instance...");
    // The check below returns on an empty response, so makeFilterDataPoint always uses the passed
    // response rather than this processor's own.
    const KAVOFilterProcessor processor;
    log("KAVOFilterProcessor created successfully");

    log("Preparing profile data for filter processor...");
    const auto primaryRows = makeProfileRows(primary);
    log("Primary profile data prepared: " + juce::String((int) primaryRows.size()) + " points");
    if (dualProfile)
        log("Secondary profile data prepared: " + juce::String((int) makeProfileRows(secondary).size()) +
            " points");
    else
        log("Using primary profile data for secondary profile");

    log("Using existing filter response from AppState");
    // If any of the three lists is empty, the capture stops without storing, and any earlier entry
    // for this preset stays as it was.
    if (response.frequencies.empty() || response.leftMagnitudes.empty() || response.rightMagnitudes.empty())
    {
        log("WARNING: Filter response from AppState is empty");
        log("The captureFilterDataForPreset function should only be called after filter response "
            "calculation");
        return;
    }

    const size_t n = response.frequencies.size();
    log("Filter response generated successfully: " + juce::String((int) n) + " frequency points");
    // Indices 0, n / 2 and n - 1 are in range because the check above guarantees n is at least 1.
    log("Sample frequencies: " + juce::String(response.frequencies[0]) + "Hz, " +
        juce::String(response.frequencies[n / 2]) + "Hz, " + juce::String(response.frequencies[n - 1]) +
        "Hz");
    log("Extracting filter data at key frequencies...");
    log("Filter response from AppState contains " + juce::String((int) n) + " points with magnitudes:");
    log("First point: " + juce::String(response.frequencies[0]) + "Hz, " +
        "L=" + juce::String(response.leftMagnitudes[0]) + "dB, " +
        "R=" + juce::String(response.rightMagnitudes[0]) + "dB");

    // Only the primary profile's rows supply the loss values.
    const auto point = makeFilterDataPoint(
        processor, primaryRows, filterParameters.glob_corr_up, filterParameters.glob_corr_down,
        filterParameters.max_corr_db, filterParameters.glob_lr_mono, filterParameters.stereoMode, presetName,
        presetDescription, profilePath1, profilePath2, subProfile1, subProfile2, response);

    log("Storing filter data point...");
    // The summary below reads the local point, not the stored list, so it needs no lock.
    storeFilterDataPoint(point);

    log("Filter data summary for " + presetName + ":");
    log("Key frequencies: " + juce::String(FilterDataPoint::numKeyFrequencies));
    log("Sample data point at " + juce::String(point.keyFrequencies[0]) + "Hz:" + " L-hear=" +
        juce::String(point.leftLoss[0]) + "dB" + " R-hear=" + juce::String(point.rightLoss[0]) + "dB" +
        " L-corr=" + juce::String(point.leftWeightedCorrection[0]) + "dB" +
        " R-corr=" + juce::String(point.rightWeightedCorrection[0]) + "dB");
    log("Filter data captured for preset: " + presetName);
    log("======== FILTER DATA CAPTURE COMPLETE ========");
}
