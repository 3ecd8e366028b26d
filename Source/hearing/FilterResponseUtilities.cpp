/*
 * Drives one filter-response calculation from profile lookup to delivery, logging each step
 * through the JUCE logger. calculateFilterResponse logs the request, looks up profile 1 and then
 * profile 2 (copying profile 1 in when profile 2 is incomplete), runs computeFilterResponse and
 * logs what it found. calculateAndOutputFilterResponse builds on it: it stores the response,
 * captures the preset's data point, then delivers the response to a callback. The only shared
 * state here is the process-wide callback, guarded by its own mutex and copied out before it runs.
 */
#include "hearing/FilterResponseUtilities.h"

#include <mutex>
#include <optional>
#include <utility>

namespace
{
using FilterResponse = KAVOFilterProcessor::FilterResponse;

void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

// Guards only the process-wide callback; it is written and copied under this lock, but never
// called under it.
std::mutex callbackMutex;
FilterResponseUtilities::FilterResponseCallback s_globalFilterResponseCallback;

// Returns a copy so the callback runs after the lock is released, and may itself call
// setGlobalFilterResponseCallback without waiting on this mutex.
FilterResponseUtilities::FilterResponseCallback getGlobalCallback()
{
    const std::lock_guard<std::mutex> lock(callbackMutex);
    return s_globalFilterResponseCallback;
}

// Complete means the frequency list and both channels' results are non-empty; their lengths are
// not compared.
bool isComplete(const HearingProfileData& profile)
{
    return !profile.freqReducedClean.isEmpty() && !profile.rightResultsClean.isEmpty() &&
           !profile.leftResultsClean.isEmpty();
}

// The fallback applies only to an absent key; a present but empty value is returned as it is.
juce::String valueOr(const PresetParameters& parameters, const juce::String& key,
                     const juce::String& fallback)
{
    const auto found = parameters.find(key);
    return found != parameters.end() ? found->second : fallback;
}

// Reads all three lists at i, so both magnitude lists must be at least as long as the frequency
// list.
juce::String pointLine(const FilterResponse& response, size_t i)
{
    return juce::String(response.frequencies[i]) + " Hz: L=" + juce::String(response.leftMagnitudes[i]) +
           " dB, R=" + juce::String(response.rightMagnitudes[i]) + " dB";
}

void logResponse(const FilterResponse& response)
{
    const size_t n = response.frequencies.size();
    log("Filter response calculation completed. Response size: " + juce::String((int) n) + " points");
    // Lists up to five leading points; with 37 points that is indices 0 to 4.
    if (n >= 1)
    {
        log("First " + juce::String(5) + " frequency points:");
        for (size_t i = 0; i < std::min(n, (size_t) 5); ++i)
            log(pointLine(response, i));
    }
    // The last five appear only from 11 points on, so the two listings never share a point. With
    // 37 points they are indices 32 to 36; with 6 to 10 points only the first five are listed.
    if (n >= 11)
    {
        log("Last " + juce::String(5) + " frequency points:");
        for (size_t i = n - 5; i < n; ++i)
            log(pointLine(response, i));
    }
}

void logCalculationStart(const juce::String& profilePath1, const juce::String& profilePath2,
                         const PresetParameters& parameters)
{
    log("======== FILTER RESPONSE CALCULATION START (DUAL PROFILES) ========");
    log("Calculating filter response for profile paths: " + profilePath1 + " and " + profilePath2);
    log("Parameters count: " + juce::String((int) parameters.size()));
    // Logs only those of the three keys that are present, each behind its label; the other
    // parameters show up in the count alone.
    for (const auto& [key, label] :
         {std::pair{"preset_name", "Preset name: "}, std::pair{"glob_corr_up", "glob_corr_up: "},
          std::pair{"max_corr_db", "max_corr_db: "}})
    {
        const auto found = parameters.find(key);
        if (found != parameters.end())
            log(label + found->second);
    }
}

// Both profiles' data; profile 1's stands in for an incomplete profile 2. Nothing without profile 1.
std::optional<std::pair<HearingProfileData, HearingProfileData>>
lookUpProfiles(const FilterResponseUtilities::ProfileLookup& lookUpProfile, const juce::String& profilePath1,
               const juce::String& profilePath2)
{
    // Profile 2 is looked up only after profile 1 proved complete, so an incomplete profile 1
    // costs a single lookup.
    const auto profile1 = lookUpProfile(profilePath1);
    if (!isComplete(profile1))
    {
        log("ERROR: Profile data is empty or incomplete for first profile: " + profilePath1);
        return std::nullopt;
    }
    log("First profile data retrieved successfully from AppState");

    auto profile2 = lookUpProfile(profilePath2);
    if (isComplete(profile2))
    {
        log("Second profile data retrieved successfully from AppState");
    }
    else
    {
        log("ERROR: Profile data is empty or incomplete for second profile: " + profilePath2);
        log("Using first profile data for both profiles");
        // The substitute is a copy of profile 1's data, so the computation receives two identical
        // profiles.
        profile2 = profile1;
    }
    return std::pair{profile1, std::move(profile2)};
}

// What the computation took from the parameters, then the response.
void logComputation(const FilterResponseUtilities::Computation& computation)
{
    const auto& found = computation.found;
    // found follows readFilterBandParameters' order. Index 0 is num_band and 1 to 8 are the
    // crossover sets (1 ref, 2 htb). From 1 + numBandGroups come the band-parameter sets, so that
    // index is ref's.
    const bool numBandFound = found[0], refCrossoversFound = found[1], htbCrossoversFound = found[2];
    const bool refBandParametersFound = found[1 + KAVOFilterSolver::numBandGroups];
    if (numBandFound)
        log("Using num_bands from parameters");
    if (refCrossoversFound)
        log("Using cv_band_freq_ref from parameters");
    if (htbCrossoversFound)
        log("Using cv_band_freq_htb from parameters");
    if (refBandParametersFound)
        log("Using band_param_ref from parameters");
    // The htb crossovers play no part in this check; their absence alone logs no defaults notice.
    if (!numBandFound || !refCrossoversFound || !refBandParametersFound)
        log("Some preset parameters not found in parameters map, using defaults");
    log(computation.singleProfileMode ? "Generating filter response with single profile..."
                                      : "Generating filter response with dual profiles...");
    logResponse(computation.response);
}

// To the caller's callback, else to the process-wide one.
void deliver(const FilterResponse& response, const FilterResponseUtilities::FilterResponseCallback& callback)
{
    // A caller's callback takes precedence. The process-wide one runs only when none was passed,
    // never both.
    if (callback)
    {
        log("Executing provided callback function...");
        callback(response);
        log("Filter response callback executed successfully");
    }
    else if (const auto global = getGlobalCallback())
    {
        log("Executing global filter response callback...");
        global(response);
        log("Global filter response callback executed successfully");
    }
    else
    {
        log("WARNING: No filter response callback defined!");
    }
}
} // namespace

// An empty function sends later deliveries to the warning branch of deliver.
void FilterResponseUtilities::setGlobalFilterResponseCallback(FilterResponseCallback callback)
{
    const std::lock_guard<std::mutex> lock(callbackMutex);
    s_globalFilterResponseCallback = std::move(callback);
}

std::optional<FilterResponseUtilities::Computation> FilterResponseUtilities::calculateFilterResponse(
    const ProfileLookup& lookUpProfile, const juce::String& profilePath1, const juce::String& profilePath2,
    const PresetParameters& parameters)
{
    logCalculationStart(profilePath1, profilePath2, parameters);
    // The request is logged first, so a call that stops at an incomplete profile 1 still shows
    // what was asked.
    const auto profiles = lookUpProfiles(lookUpProfile, profilePath1, profilePath2);
    if (!profiles.has_value())
        return std::nullopt;

    // The profile paths go along as the profiles' locations for the solver.
    auto computation =
        computeFilterResponse(profiles->first, profiles->second, parameters, profilePath1, profilePath2);
    logComputation(computation);
    return computation;
}

void FilterResponseUtilities::calculateAndOutputFilterResponse(const ProfileLookup& lookUpProfile,
                                                               const ResponseStore& storeResponse,
                                                               const juce::String& profilePath1,
                                                               const juce::String& profilePath2,
                                                               const PresetParameters& parameters,
                                                               const FilterResponseCallback& callback)
{
    const auto computation = calculateFilterResponse(lookUpProfile, profilePath1, profilePath2, parameters);
    if (!computation.has_value())
        return;

    const auto& response = computation->response;
    // Store, capture and delivery run in this order, so a callback sees a response that has
    // already been stored and captured as a data point.
    log("Storing filter response in AppState with " + juce::String((int) response.frequencies.size()) +
        " points");
    storeResponse(response);

    log("Capturing filter data with profile paths: " + profilePath1 + " and " + profilePath2);
    // Name and description are read from computation->values, the parameters with defaults
    // inserted. When absent, each becomes an empty string.
    captureFilterDataForPreset(lookUpProfile, response, profilePath1, profilePath2,
                               valueOr(computation->values, "preset_name", {}),
                               valueOr(computation->values, "preset_description", {}), computation->values);

    deliver(response, callback);
    log("======== FILTER RESPONSE CALCULATION COMPLETE (DUAL PROFILES) ========");
}
