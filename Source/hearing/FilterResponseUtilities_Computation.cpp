// The filter computation proper: profiles and parameters in, response out, nothing shared touched.
#include "hearing/FilterResponseUtilities.h"

#include "presets/ParameterValue.h"

namespace
{
// Returns the stored text when the key exists, even if that text is empty; the fallback applies
// only to an absent key.
juce::String valueOr(const PresetParameters& parameters, const juce::String& key,
                     const juce::String& fallback)
{
    const auto found = parameters.find(key);
    return found != parameters.end() ? found->second : fallback;
}

// Band-group key suffixes in their fixed order.
const std::array<const char*, KAVOFilterSolver::numBandGroups> bandGroupNames{"ref",  "htb",  "ms_m", "ms_s",
                                                                              "lr_p", "lr_l", "lr_r", "cr"};

// The key's value as a comma list (at most n numbers), else every element key, all underscore keys
// first; elementKey names element i in either style.
template <typename ElementKey>
bool readNumbers(const PresetParameters& parameters, const juce::String& key, double* values, int n,
                 ElementKey elementKey)
{
    // A whole-list key wins outright: when it exists, no element key is consulted, even if the
    // list is shorter than n.
    const auto whole = parameters.find(key);
    if (whole != parameters.end())
    {
        juce::StringArray tokens;
        // Tokens beyond n are dropped, and slots beyond the token count keep what the caller put
        // there; "100,200" with n = 4 fills values[0] and values[1] and leaves values[2] and
        // values[3] alone.
        tokens.addTokens(whole->second, ",", {});
        const int count = std::min(tokens.size(), n);
        for (int i = 0; i < count; ++i)
            values[i] = parametervalue::toNumber(tokens[i]);
        return tokens.size() > 0;
    }

    bool found = false;
    // Every underscore key is read before any bracket key, so when both spellings exist for one
    // index, the bracket value is read last and overwrites the other.
    for (const bool underscore : {true, false})
    {
        for (int i = 0; i < n; ++i)
        {
            const auto element = parameters.find(elementKey(i, underscore));
            if (element != parameters.end())
            {
                values[i] = parametervalue::toNumber(element->second);
                found = true;
            }
        }
    }
    // True if any single element key was present; indices with no key keep the caller's value.
    return found;
}
} // namespace

// Element i is named key_i or key[i], so index 3 of "num_band" is "num_band_3" or "num_band[3]".
bool FilterResponseUtilities::readParameterArray(const PresetParameters& parameters, const juce::String& key,
                                                 double* values, int n)
{
    return readNumbers(parameters, key, values, n,
                       [&key](int i, bool underscore) {
                           return underscore ? key + "_" + juce::String(i)
                                             : key + "[" + juce::String(i) + "]";
                       });
}

bool FilterResponseUtilities::readBandParamArray(const PresetParameters& parameters, const juce::String& key,
                                                 double* values)
{
    // Eighteen slots, six bands of three values in band-major order: element i is band i / 3,
    // value i % 3, so i = 7 is "band_param_ref_2_1" or "band_param_ref[2][1]".
    constexpr int numBands = 6, numValues = 3;
    return readNumbers(parameters, key, values, numBands * numValues,
                       [&key](int i, bool underscore)
                       {
                           const auto b = juce::String(i / numValues), p = juce::String(i % numValues);
                           return underscore ? key + "_" + b + "_" + p : key + "[" + b + "][" + p + "]";
                       });
}

std::array<bool, FilterResponseUtilities::numBandArrays>
FilterResponseUtilities::readFilterBandParameters(const PresetParameters& parameters,
                                                  FilterBandParameters& bands)
{
    // Zeroes every array first, so any slot that no key supplies reads as 0.
    bands = {};
    // Layout of found: slot 0 for the band counts, then one slot per group for crossovers, then
    // one per group for band parameters, both in bandGroupNames order.
    std::array<bool, numBandArrays> found{};

    found[0] = readParameterArray(parameters, "num_band", bands.numBand.data(), (int) bands.numBand.size());
    // "num_bands" is tried only when "num_band" yielded nothing in either its whole-list form or
    // its element form.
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
    // A loss list shorter than the frequency list yields 0 dB for the missing entries.
    auto valueAt = [](const juce::Array<float>& list, int i)
    { return i < list.size() ? (double) list[i] : 0.0; };

    // Each row is {frequency, right loss, left loss}; the row count follows freqReducedClean
    // alone.
    ProfilePoints rows;
    rows.reserve((size_t) profile.freqReducedClean.size());
    for (int i = 0; i < profile.freqReducedClean.size(); ++i)
        rows.push_back({(double) profile.freqReducedClean[i], valueAt(profile.rightResultsClean, i),
                        valueAt(profile.leftResultsClean, i)});
    return rows;
}

FilterResponseUtilities::Computation FilterResponseUtilities::computeFilterResponse(
    const HearingProfileData& profile1, const HearingProfileData& profile2,
    const PresetParameters& parameters, const juce::String& profilePath1, const juce::String& profilePath2)
{
    const auto rows1 = makeProfileRows(profile1);
    const auto rows2 = makeProfileRows(profile2);

    // Works on a copy. emplace inserts a fallback only where the key is absent, so the preset's
    // own values win, and the completed copy is returned in computation.values.
    auto values = parameters;
    for (const auto& [key, fallback] :
         {std::pair{"glob_corr_up", "0.0"}, std::pair{"glob_corr_down", "0.0"},
          std::pair{"max_corr_db", "24.0"}, std::pair{"glob_lr_mono", "0.0"},
          std::pair{"max_stereo_corr", "0.0"}, std::pair{"stereo_mode", "0"}, std::pair{"ht_blend", "0.0"}})
        values.emplace(key, fallback);

    Computation computation;
    FilterBandParameters bands;
    const auto found = readFilterBandParameters(values, bands);
    computation.found = found;

    const double globCorrUp = parametervalue::toNumber(values["glob_corr_up"]);
    const double globCorrDown = parametervalue::toNumber(values["glob_corr_down"]);
    const double maxCorrDb = parametervalue::toNumber(values["max_corr_db"]);
    const double globLrMono = parametervalue::toNumber(values["glob_lr_mono"]);
    const double maxStereoCorr = parametervalue::toNumber(values["max_stereo_corr"]);
    // Read with getIntValue, so stereo_mode is taken here as an integer index rather than a text
    // name.
    const int stereoModeIndex = values["stereo_mode"].getIntValue();
    const double htBlend = parametervalue::toNumber(values["ht_blend"]);

    // Only the exact text "S" selects single-profile mode; an absent key or any other value gives
    // "D".
    computation.singleProfileMode = valueOr(values, "ht_mode", {}) == "S";
    const juce::String mode = computation.singleProfileMode ? "S" : "D";

    // The fallbacks differ by slot: "part1" for the first sub-profile and "full" for the second.
    const auto subProfile2 = valueOr(values, "ht_sub_profile[1]", "full");
    const auto subProfile1 = valueOr(values, "ht_sub_profile[0]", "part1");

    // A group whose keys were all absent goes to the processor as null instead of as its
    // zero-filled array; the index offsets match the found layout in readFilterBandParameters.
    auto crossovers = [&](size_t group) { return found[1 + group] ? &bands.crossovers[group] : nullptr; };
    auto bandParameters = [&](size_t group)
    { return found[1 + KAVOFilterSolver::numBandGroups + group] ? &bands.bandParameters[group] : nullptr; };

    KAVOFilterProcessor processor;
    computation.response = processor.generateFilterResponse(
        rows1, rows2, globCorrUp, globCorrDown, maxCorrDb, globLrMono, maxStereoCorr, stereoModeIndex,
        htBlend, mode, found[0] ? &bands.numBand : nullptr, crossovers(0), crossovers(1), crossovers(2),
        crossovers(3), crossovers(4), crossovers(5), crossovers(6), crossovers(7), bandParameters(0),
        bandParameters(1), bandParameters(2), bandParameters(3), bandParameters(4), bandParameters(5),
        bandParameters(6), bandParameters(7), profilePath1, subProfile1, profilePath2, subProfile2);

    // Moved only after the processor call, because values is no longer read once that call
    // returns.
    computation.values = std::move(values);
    return computation;
}
