/*
 * Builds a full preset parameter map by layering stored presets from the shared AppState store,
 * then logs a summary of the resulting filter response. constructPreset clears the output and
 * applies a named full preset. It then applies each category's sub-preset in a fixed order, and
 * finally the explicit arguments and overrides. Every layer writes with plain assignment, so a
 * later layer wins over an earlier one on the same key. applyPresetFromAppState copies a preset's
 * parameters out under AppState's lock and merges them after releasing it. When a first profile
 * path is given, the filter response is computed and read back under that same lock before
 * logFilterResponseSummary reports it.
 */
#include "presets/PresetUtilities.h"

#include "app/AppState.h"
#include "hearing/FilterResponseUtilities.h"

#include <algorithm>
#include <cmath>

namespace
{
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

// Counts the top-level children of the presets tree, one per stored category, while holding
// AppState's lock; the number is only used for logging.
int countStoredCategories()
{
    auto& appState = AppState::getInstance();
    const juce::ScopedLock lock(appState.getLock());
    return appState.getPresetsTree().getNumChildren();
}

// Flattens every property of the parameter object into a string map; each value goes through
// var::toString, so numbers and booleans arrive in their text form.
PresetParameters copyParameters(juce::DynamicObject& object)
{
    PresetParameters parameters;
    for (const auto& property : object.getProperties())
        parameters[property.name.toString()] = property.value.toString();
    return parameters;
}

// The first preset named `presetName` below `categoryNode` whose parameters are an object.
juce::DynamicObject* findParameterObject(const juce::ValueTree& categoryNode, const juce::String& presetName,
                                         bool firstNameOnly)
{
    // Presets are scanned in tree order, so among duplicate names the earliest one is tried first.
    for (const auto& preset : categoryNode)
    {
        if (preset.getProperty(AppStateIds::name).toString() != presetName)
            continue;

        if (auto* object = preset.getProperty(AppStateIds::parameters).getDynamicObject())
            return object;
        // With firstNameOnly, a name match whose parameters are not an object ends the search in
        // this category; otherwise later presets with the same name are still tried.
        if (firstNameOnly)
            return nullptr;
    }
    return nullptr;
}

// Indexes all three lists at i, so callers must keep i below the shortest of them.
juce::String formatPoint(const KAVOFilterProcessor::FilterResponse& response, size_t i)
{
    return juce::String(response.frequencies[i]) + " Hz: L=" + juce::String(response.leftMagnitudes[i]) +
           " dB, R=" + juce::String(response.rightMagnitudes[i]) + " dB";
}

// Returns the position of the first NaN or infinite value, or -1 when every value is finite or the
// list is empty; e.g. {1, NaN, inf} gives 1.
int firstInvalidIndex(const std::vector<float>& values)
{
    const auto found = std::find_if(values.begin(), values.end(), [](float v) { return !std::isfinite(v); });
    return found == values.end() ? -1 : (int) std::distance(values.begin(), found);
}
} // namespace

// Looks the preset up first in the requested category and, failing that, in every category, then
// merges its parameters into output, overwriting matching keys and leaving the rest alone. An
// empty name or a preset found nowhere leaves output unchanged.
void PresetUtilities::applyPresetFromAppState(PresetParameters& output, const juce::String& category,
                                              const juce::String& presetName)
{
    if (presetName.isEmpty())
        return;

    log("Applying preset: " + category + "/" + presetName);

    PresetParameters found;
    bool isFound = false;
    {
        // Copy the parameters out while holding the state's lock; the store may be reloaded meanwhile.
        auto& appState = AppState::getInstance();
        const juce::ScopedLock lock(appState.getLock());
        const auto presets = appState.getPresetsTree();

        // The category node is the child of the presets tree whose name property equals category;
        // if there is none, only the wide search below runs.
        const auto requested = presets.getChildWithProperty(AppStateIds::name, category);
        if (requested.isValid())
            if (auto* object = findParameterObject(requested, presetName, true))
            {
                found = copyParameters(*object);
                isFound = true;
                log("Found preset in AppState: " + category + "/" + presetName + " with " +
                    juce::String((int) found.size()) + " parameters");
            }

        // The fallback walks all categories in tree order, the requested one included, and stops
        // at the first category holding a usable preset of that name.
        if (!isFound)
            for (const auto& categoryNode : presets)
                if (auto* object = findParameterObject(categoryNode, presetName, false))
                {
                    found = copyParameters(*object);
                    isFound = true;
                    log("Found preset in different category: " +
                        categoryNode.getProperty(AppStateIds::name).toString() + "/" + presetName + " with " +
                        juce::String((int) found.size()) + " parameters");
                    break;
                }
    }

    if (!isFound)
    {
        log("ERROR: Preset not found anywhere: " + category + "/" + presetName);
        return;
    }

    log("Adding " + juce::String((int) found.size()) + " parameters to output preset from " + category + "/" +
        presetName);
    // Merging happens after the lock is released, so output is never written while AppState is
    // locked.
    for (const auto& [key, value] : found)
        output[key] = value;
}

// Rebuilds output from scratch. The full preset comes first, then the sub-presets in the order
// below, then color and plock, then drive, mode, filter size and profile paths, and finally
// extraParameters. Each step may overwrite keys set earlier, and an empty name skips its layer.
void PresetUtilities::constructPreset(
    PresetParameters& output, const juce::String& fullPresetName, const juce::String& basePreset,
    const juce::String& limiterPreset, const juce::String& profilePreset, const juce::String& refPreset,
    const juce::String& crPreset, const juce::String& hpbPreset, const juce::String& lrPreset,
    const juce::String& lrlPreset, const juce::String& lrrPreset, const juce::String& msPreset,
    const juce::String& msmPreset, const juce::String& mssPreset, const juce::String& convPreset,
    float driveValue, const juce::String& operatingMode, const juce::String& filterSize,
    const juce::String& profile1Path, const juce::String& profile2Path, const juce::String& subProfile1,
    const juce::String& subProfile2, const PresetParameters& extraParameters)
{
    log("constructPreset called with:");
    log("- fullPresetName: " + fullPresetName);
    log("- basePreset: " + basePreset);
    log("- limiterPreset: " + limiterPreset);
    log("- driveValue: " + juce::String(driveValue));
    log("- profile1Path: " + profile1Path);

    // Cleared first so keys from a previous composition never carry into this one.
    output.clear();
    log("AppState has " + juce::String(countStoredCategories()) + " preset categories");
    log("Before applying presets, output has " + juce::String((int) output.size()) + " parameters");

    log("Step 1: Applying full preset: " + fullPresetName);
    applyPresetFromAppState(output, "full", fullPresetName);
    log("After applying full preset, output has " + juce::String((int) output.size()) + " parameters");

    log("Step 2: Applying subpresets in order");
    // Order matters: when two sub-presets define the same key, the one listed later supplies the
    // value, e.g. a key set by both base and limiter ends up with the limiter's value.
    const std::pair<const char*, const juce::String*> layers[] = {
        {"base", &basePreset}, {"limiter", &limiterPreset}, {"profile", &profilePreset}, {"ref", &refPreset},
        {"cr", &crPreset},     {"hpb", &hpbPreset},         {"lr", &lrPreset},           {"lrl", &lrlPreset},
        {"lrr", &lrrPreset},   {"ms", &msPreset},           {"msm", &msmPreset},         {"mss", &mssPreset},
        {"conv", &convPreset}};
    for (const auto& [category, name] : layers)
        applyPresetFromAppState(output, category, *name);
    log("After applying all subpresets, output has " + juce::String((int) output.size()) + " parameters");

    // In extraParameters, the color and plock entries name presets to apply from those categories;
    // the same entries are also copied verbatim as keys by the loop further down.
    for (const auto* category : {"color", "plock"})
        if (const auto entry = extraParameters.find(category); entry != extraParameters.end())
            applyPresetFromAppState(output, category, entry->second);

    // NaN fails this test too, so it keeps the applied drive like a negative value.
    if (driveValue >= 0.0f)
    {
        // Written with two decimals, e.g. 4.75 becomes "4.75", replacing any drive a stored layer
        // supplied.
        output["lim_drive"] = juce::String(driveValue, 2);
        log("Set drive value: " + output["lim_drive"]);
    }

    if (operatingMode.isNotEmpty())
        output["operating_mode"] = operatingMode;
    if (filterSize.isNotEmpty())
        output["flt_size"] = filterSize;

    if (profile1Path.isNotEmpty())
    {
        output["ht_profile_loc[0]"] = profile1Path;
        // The sub-profile is written with its path even when it is empty, replacing any
        // sub-profile a stored preset supplied.
        output["ht_sub_profile[0]"] = subProfile1;
        log("Set profile path: " + profile1Path + " with sub-profile: " + subProfile1);
    }
    if (profile2Path.isNotEmpty())
    {
        output["ht_profile_loc[1]"] = profile2Path;
        output["ht_sub_profile[1]"] = subProfile2;
        log("Set profile path: " + profile2Path + " with sub-profile: " + subProfile2);
    }

    // Applied last, so an explicit extra parameter overrides every stored layer and every argument
    // handled above.
    for (const auto& [key, value] : extraParameters)
        output[key] = value;

    log("Final preset has " + juce::String((int) output.size()) + " parameters");

    // These checks only log; the preset is kept as built.
    for (const auto* essential : {"hc_on", "lim_on"})
        if (output.find(essential) == output.end())
            log("WARNING: Missing essential parameter '" + juce::String(essential) + "'");
    for (const auto* key : {"glob_corr_up", "glob_corr_down"})
        if (const auto entry = output.find(key); entry != output.end())
            log("Parameter " + juce::String(key) + " = " + entry->second);

    // Without a first profile path no filter response is computed, even when a second path was
    // given.
    if (profile1Path.isEmpty())
        return;

    log("Profile name: " + profile1Path);
    log("Profile name 2: " + profile2Path);
    log("Calling FilterResponseUtilities::calculateAndOutputFilterResponse with profile path: " +
        profile1Path + " and " + profile2Path);

    // The computation runs under AppState's lock and leaves only the latest response there, so the
    // response is read back in the same hold: another composition cannot replace it in between.
    KAVOFilterProcessor::FilterResponse response;
    {
        auto& appState = AppState::getInstance();
        const juce::ScopedLock lock(appState.getLock());
        FilterResponseUtilities::calculateAndOutputFilterResponse(profile1Path, profile2Path, output,
                                                                  nullptr);
        response = appState.getFilterResponse();
    }
    log("Filter response calculation complete");
    // Logged from the local copy after the lock is released.
    logFilterResponseSummary(response);
}

// Logs sizes, channel ranges and up to five points from each end of the response, then any size
// mismatch or non-finite magnitude; the response itself is only read.
void PresetUtilities::logFilterResponseSummary(const KAVOFilterProcessor::FilterResponse& response)
{
    const auto& frequencies = response.frequencies;
    const auto& left = response.leftMagnitudes;
    const auto& right = response.rightMagnitudes;
    const auto count = frequencies.size();

    log("===== FILTER RESPONSE DEBUG OUTPUT =====");
    log("Filter response frequencies size: " + juce::String((int) count));

    // An empty frequency list skips the range and point lines, but the anomaly checks below still
    // run, so magnitudes without frequencies are reported as a size mismatch.
    if (count == 0)
    {
        log("WARNING: Filter response contains no frequency points!");
    }
    else
    {
        log("Frequency range: " + juce::String(frequencies.front()) + " Hz to " +
            juce::String(frequencies.back()) + " Hz");

        // Skips an empty channel, because minmax_element on an empty range returns end iterators
        // that must not be dereferenced.
        auto logRange = [](const char* channel, const std::vector<float>& values)
        {
            if (values.empty())
                return;
            const auto [smallest, largest] = std::minmax_element(values.begin(), values.end());
            log(juce::String(channel) + " channel attenuation range: " + juce::String(*smallest) + " dB to " +
                juce::String(*largest) + " dB");
        };
        logRange("Left", left);
        logRange("Right", right);

        // The point lines need all three lists; a size mismatch is reported below instead.
        const auto listed = std::min({count, left.size(), right.size()});
        // With listed = 12, n is 5; the first block shows points 0 to 4 and the last block shows 7
        // to 11.
        const auto n = std::min<size_t>(5, listed);
        log("First " + juce::String((int) n) + " frequency points:");
        for (size_t i = 0; i < n; ++i)
            log(formatPoint(response, i));

        // Runs only when the two blocks cannot overlap; with 10 points or fewer the last block is
        // skipped, so for exactly 10 points indices 5 to 9 are not shown.
        if (2 * n < listed)
        {
            log("Last " + juce::String((int) n) + " frequency points:");
            for (size_t i = listed - n; i < listed; ++i)
                log(formatPoint(response, i));
        }
    }

    // Each problem appends its own sentence, so several can share one log line; only the first
    // non-finite index of each channel is named.
    juce::String anomalies;
    if (left.size() != count || right.size() != count)
        anomalies << "Array size mismatch! Frequencies: " << (int) count << ", Left: " << (int) left.size()
                  << ", Right: " << (int) right.size() << ". ";
    if (const auto index = firstInvalidIndex(left); index >= 0)
        anomalies << "Invalid left channel value at index " << index << ". ";
    if (const auto index = firstInvalidIndex(right); index >= 0)
        anomalies << "Invalid right channel value at index " << index << ". ";

    log(anomalies.isNotEmpty() ? "Filter response anomalies: " + anomalies
                               : juce::String("No anomalies detected in filter response data."));
    log("===== END FILTER RESPONSE DEBUG OUTPUT =====");
}
