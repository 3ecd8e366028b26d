#include "hearing/FilterResponseUtilities.h"

#include "app/AppState.h"
#include "presets/ParameterValue.h"

#include <mutex>

namespace
{
using FilterResponse = KAVOFilterProcessor::FilterResponse;

void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

std::mutex callbackMutex;
FilterResponseUtilities::FilterResponseCallback s_globalFilterResponseCallback;

FilterResponseUtilities::FilterResponseCallback getGlobalCallback()
{
    const std::lock_guard<std::mutex> lock(callbackMutex);
    return s_globalFilterResponseCallback;
}

bool isComplete(const HearingProfileData& profile)
{
    return !profile.freqReducedClean.isEmpty() && !profile.rightResultsClean.isEmpty() &&
           !profile.leftResultsClean.isEmpty();
}

juce::String valueOr(const PresetParameters& parameters, const juce::String& key,
                     const juce::String& fallback)
{
    const auto found = parameters.find(key);
    return found != parameters.end() ? found->second : fallback;
}

juce::String pointLine(const FilterResponse& response, size_t i)
{
    return juce::String(response.frequencies[i]) + " Hz: L=" + juce::String(response.leftMagnitudes[i]) +
           " dB, R=" + juce::String(response.rightMagnitudes[i]) + " dB";
}

void logResponse(const FilterResponse& response)
{
    const size_t n = response.frequencies.size();
    log("Filter response calculation completed. Response size: " + juce::String((int) n) + " points");
    if (n >= 1)
    {
        log("First " + juce::String(5) + " frequency points:");
        for (size_t i = 0; i < std::min(n, (size_t) 5); ++i)
            log(pointLine(response, i));
    }
    if (n >= 11)
    {
        log("Last " + juce::String(5) + " frequency points:");
        for (size_t i = n - 5; i < n; ++i)
            log(pointLine(response, i));
    }
}

// Band-group key suffixes in their fixed order.
const std::array<const char*, KAVOFilterSolver::numBandGroups> bandGroupNames{"ref",  "htb",  "ms_m", "ms_s",
                                                                              "lr_p", "lr_l", "lr_r", "cr"};
} // namespace

void FilterResponseUtilities::setGlobalFilterResponseCallback(FilterResponseCallback callback)
{
    const std::lock_guard<std::mutex> lock(callbackMutex);
    s_globalFilterResponseCallback = std::move(callback);
}

bool FilterResponseUtilities::readParameterArray(const PresetParameters& parameters, const juce::String& key,
                                                 double* values, int n)
{
    const auto whole = parameters.find(key);
    if (whole != parameters.end())
    {
        juce::StringArray tokens;
        tokens.addTokens(whole->second, ",", {});
        const int count = std::min(tokens.size(), n);
        for (int i = 0; i < count; ++i)
            values[i] = parametervalue::toNumber(tokens[i]);
        return tokens.size() > 0;
    }

    bool found = false;
    for (const bool underscore : {true, false})
    {
        for (int i = 0; i < n; ++i)
        {
            const auto elementKey =
                underscore ? key + "_" + juce::String(i) : key + "[" + juce::String(i) + "]";
            const auto element = parameters.find(elementKey);
            if (element != parameters.end())
            {
                values[i] = parametervalue::toNumber(element->second);
                found = true;
            }
        }
    }
    return found;
}

bool FilterResponseUtilities::readBandParamArray(const PresetParameters& parameters, const juce::String& key,
                                                 double* values)
{
    constexpr int numBands = 6, numValues = 3;
    const auto whole = parameters.find(key);
    if (whole != parameters.end())
    {
        juce::StringArray tokens;
        tokens.addTokens(whole->second, ",", {});
        const int count = std::min(tokens.size(), numBands * numValues);
        for (int i = 0; i < count; ++i)
            values[i] = parametervalue::toNumber(tokens[i]);
        return tokens.size() > 0;
    }

    bool found = false;
    for (const bool underscore : {true, false})
    {
        for (int b = 0; b < numBands; ++b)
        {
            for (int p = 0; p < numValues; ++p)
            {
                const auto elementKey = underscore
                                            ? key + "_" + juce::String(b) + "_" + juce::String(p)
                                            : key + "[" + juce::String(b) + "][" + juce::String(p) + "]";
                const auto element = parameters.find(elementKey);
                if (element != parameters.end())
                {
                    values[numValues * b + p] = parametervalue::toNumber(element->second);
                    found = true;
                }
            }
        }
    }
    return found;
}

std::array<bool, FilterResponseUtilities::numBandArrays>
FilterResponseUtilities::readFilterBandParameters(const PresetParameters& parameters,
                                                  FilterBandParameters& bands)
{
    bands = {};
    std::array<bool, numBandArrays> found{};

    found[0] = readParameterArray(parameters, "num_band", bands.numBand.data(), (int) bands.numBand.size());
    if (!found[0])
        found[0] =
            readParameterArray(parameters, "num_bands", bands.numBand.data(), (int) bands.numBand.size());

    for (size_t g = 0; g < bandGroupNames.size(); ++g)
        found[1 + g] = readParameterArray(parameters, juce::String("cv_band_freq_") + bandGroupNames[g],
                                          bands.crossovers[g].data(), (int) bands.crossovers[g].size());
    for (size_t g = 0; g < bandGroupNames.size(); ++g)
        found[1 + bandGroupNames.size() + g] = readBandParamArray(
            parameters, juce::String("band_param_") + bandGroupNames[g], bands.bandParameters[g].data());
    return found;
}

FilterResponseUtilities::ProfilePoints
FilterResponseUtilities::makeProfileRows(const HearingProfileData& profile)
{
    auto valueAt = [](const juce::Array<float>& list, int i)
    { return i < list.size() ? (double) list[i] : 0.0; };

    ProfilePoints rows;
    rows.reserve((size_t) profile.freqReducedClean.size());
    for (int i = 0; i < profile.freqReducedClean.size(); ++i)
        rows.push_back({(double) profile.freqReducedClean[i], valueAt(profile.rightResultsClean, i),
                        valueAt(profile.leftResultsClean, i)});
    return rows;
}

void FilterResponseUtilities::calculateAndOutputFilterResponse(const juce::String& profilePath1,
                                                               const juce::String& profilePath2,
                                                               const PresetParameters& parameters,
                                                               FilterResponseCallback callback)
{
    auto& state = AppState::getInstance();

    // One computation at a time, from the profile lookups to the callback: the latest response, the
    // data point and the callback all belong to this computation.
    const juce::ScopedLock computation(state.getLock());

    log("======== FILTER RESPONSE CALCULATION START (DUAL PROFILES) ========");
    log("Calculating filter response for profile paths: " + profilePath1 + " and " + profilePath2);
    log("Parameters count: " + juce::String((int) parameters.size()));
    for (const auto& [key, label] :
         {std::pair{"preset_name", "Preset name: "}, std::pair{"glob_corr_up", "glob_corr_up: "},
          std::pair{"max_corr_db", "max_corr_db: "}})
    {
        const auto found = parameters.find(key);
        if (found != parameters.end())
            log(label + found->second);
    }

    const auto profile1 = state.getHearingProfileData(profilePath1);
    if (!isComplete(profile1))
    {
        log("ERROR: Profile data is empty or incomplete for first profile: " + profilePath1);
        return;
    }
    log("First profile data retrieved successfully from AppState");

    auto profile2 = state.getHearingProfileData(profilePath2);
    if (isComplete(profile2))
    {
        log("Second profile data retrieved successfully from AppState");
    }
    else
    {
        log("ERROR: Profile data is empty or incomplete for second profile: " + profilePath2);
        log("Using first profile data for both profiles");
        profile2 = profile1;
    }

    const auto rows1 = makeProfileRows(profile1);
    const auto rows2 = makeProfileRows(profile2);

    auto values = parameters;
    for (const auto& [key, fallback] :
         {std::pair{"glob_corr_up", "0.0"}, std::pair{"glob_corr_down", "0.0"},
          std::pair{"max_corr_db", "24.0"}, std::pair{"glob_lr_mono", "0.0"},
          std::pair{"max_stereo_corr", "0.0"}, std::pair{"stereo_mode", "0"}, std::pair{"ht_blend", "0.0"}})
        values.emplace(key, fallback);

    FilterBandParameters bands;
    const auto found = readFilterBandParameters(values, bands);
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
    if (!numBandFound || !refCrossoversFound || !refBandParametersFound)
        log("Some preset parameters not found in parameters map, using defaults");

    const double globCorrUp = parametervalue::toNumber(values["glob_corr_up"]);
    const double globCorrDown = parametervalue::toNumber(values["glob_corr_down"]);
    const double maxCorrDb = parametervalue::toNumber(values["max_corr_db"]);
    const double globLrMono = parametervalue::toNumber(values["glob_lr_mono"]);
    const double maxStereoCorr = parametervalue::toNumber(values["max_stereo_corr"]);
    const int stereoModeIndex = values["stereo_mode"].getIntValue();
    const double htBlend = parametervalue::toNumber(values["ht_blend"]);

    juce::String mode = "D";
    if (valueOr(values, "ht_mode", {}) == "S")
    {
        log("Generating filter response with single profile...");
        mode = "S";
    }
    else
    {
        log("Generating filter response with dual profiles...");
    }

    const auto subProfile2 = valueOr(values, "ht_sub_profile[1]", "full");
    const auto subProfile1 = valueOr(values, "ht_sub_profile[0]", "part1");

    auto crossovers = [&](size_t group) { return found[1 + group] ? &bands.crossovers[group] : nullptr; };
    auto bandParameters = [&](size_t group)
    { return found[1 + KAVOFilterSolver::numBandGroups + group] ? &bands.bandParameters[group] : nullptr; };

    KAVOFilterProcessor processor;
    const auto response = processor.generateFilterResponse(
        rows1, rows2, globCorrUp, globCorrDown, maxCorrDb, globLrMono, maxStereoCorr, stereoModeIndex,
        htBlend, mode, numBandFound ? &bands.numBand : nullptr, crossovers(0), crossovers(1), crossovers(2),
        crossovers(3), crossovers(4), crossovers(5), crossovers(6), crossovers(7), bandParameters(0),
        bandParameters(1), bandParameters(2), bandParameters(3), bandParameters(4), bandParameters(5),
        bandParameters(6), bandParameters(7), profilePath1, subProfile1, profilePath2, subProfile2);

    logResponse(response);

    const auto presetName = valueOr(values, "preset_name", {});
    const auto presetDescription = valueOr(values, "preset_description", {});
    log("Storing filter response in AppState with " + juce::String((int) response.frequencies.size()) +
        " points");
    state.setFilterResponse(response);

    log("Capturing filter data with profile paths: " + profilePath1 + " and " + profilePath2);
    captureFilterDataForPreset(profilePath1, profilePath2, presetName, presetDescription, values);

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

    log("======== FILTER RESPONSE CALCULATION COMPLETE (DUAL PROFILES) ========");
}

void FilterResponseUtilities::displayPresetFilterResponse(const PresetParameters& parameters,
                                                          const juce::String& presetName)
{
    auto& state = AppState::getInstance();
    auto profile1 = state.getActiveHearingProfile1();
    auto profile2 = state.getActiveHearingProfile2();
    if (profile1.isEmpty())
    {
        state.updateActiveProfileFromMode();
        profile1 = state.getActiveHearingProfile1();
        profile2 = state.getActiveHearingProfile2();
        if (profile1.isEmpty())
        {
            log("Error: No active hearing profile found for filter response calculation");
            return;
        }
    }

    log("Using active profile path: " + profile1);
    calculateAndOutputFilterResponse(profile1, profile2, parameters, {});
    log("Filter response calculated for " + presetName + " preset");
}
