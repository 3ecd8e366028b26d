/*
 * Draws a random preset as a list of category:name selections and reports progress along the way.
 * generateRandomPreset first makes sure the preset store is loaded. It then reads the hearing
 * profile to narrow the limiter candidates to its limiter category. With the calling thread's
 * generator it draws one limiter and one preset from each further category, and returns the draws
 * plus drive and switch lines. Progress goes to AppState's status and to the callback through
 * reportGenerationProgress, which delivers it on the message thread. The auto preset name toggle
 * is shared by every caller of getNextAutoPresetName.
 */
#include "presets/PresetUtilities.h"

#include "app/AppState.h"
#include "hearing/HearingProfileUtilities.h"
#include "platform/ThreadRandom.h"
#include "presets/AutoPresetLocation.h"
#include "presets/AutoPresetNameToggle.h"

#include <map>

namespace
{
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

// Several randomize jobs may ask for the next name at once.
AutoPresetNameToggle nextAutoName;

// The categories drawn after the limiter, in draw order, with their store positions.
const std::pair<const char*, int> drawnCategories[] = {{"base", 0}, {"ref", 3},  {"cr", 4},   {"hpb", 5},
                                                       {"lr", 6},   {"lrl", 7},  {"lrr", 8},  {"ms", 9},
                                                       {"msm", 10}, {"mss", 11}, {"conv", 12}};

// The profile a draw is based on; a category of 0 means no range folder is used, and a drive of 0
// or less is left out of the result.
struct DrawProfile
{
    juce::String path;
    int category = 0;
    float drive = 0.0f;
};

// The profile the limiter is drawn for (the given one, else active profile 1) with its values.
DrawProfile readDrawProfile(const juce::String& profilePath)
{
    auto& appState = AppState::getInstance();
    const auto choice = profilePath.isNotEmpty()
                            ? appState.readHearingProfile(profilePath)
                            : appState.getActiveProfiles(AppState::ProfileReading::withProfile1Data);
    return {choice.profile1, choice.getData().limiterCategory, choice.drive};
}

juce::String formatClosingReport(const juce::String& presetName, const juce::StringArray& lines)
{
    auto& appState = AppState::getInstance();
    juce::String report;
    report << "\n==== PRESET SELECTIONS ====\n"
           << "----------------------------------\n"
           << "Created randomized preset " << presetName << "\n\n";
    // The path line appears only when the name is empty or has no underscore, and it shows the
    // next auto preset name rather than presetName.
    if (presetName.isEmpty() || !presetName.contains("_"))
        report << "Preset Path: "
               << AutoPresetLocation::inSharedFolder(PresetUtilities::getNextAutoPresetName()) << "\n\n";

    report << "Hearing Profiles:\n"
           << "- Primary: " << appState.getActiveHearingProfile1() << "\n"
           << "- Secondary: " << appState.getActiveHearingProfile2() << "\n\n"
           << "Selected subpresets:\n";

    for (const auto& line : lines)
    {
        // Each line splits at its first colon, so "drive:4.75" prints as "- Drive value: 4.75 dB"
        // while "base:X" prints whole as "- base:X".
        const auto key = line.upToFirstOccurrenceOf(":", false, false);
        const auto value = line.fromFirstOccurrenceOf(":", false, false);
        if (key == "drive")
            report << "- Drive value: " << value << " dB\n";
        else if (key == "hc_on" || key == "lim_on")
            report << "- " << key << ": " << value << "\n";
        else
            report << "- " << line << "\n";
    }
    report << "\nYour custom preset has been successfully configured!";
    return report;
}
} // namespace

// The callback runs on the caller's thread before the message is logged.
void PresetUtilities::logProgress(const ProgressCallback& progressCallback, const juce::String& message)
{
    if (progressCallback)
        progressCallback(message);
    log(message);
}

void PresetUtilities::reportGenerationProgress(const ProgressCallback& progressCallback,
                                               const juce::String& presetName, const juce::String& message)
{
    AppState::getInstance().reportStatus(message, "Generating preset: " + presetName);

    if (!progressCallback)
        return;

    // On the message thread the callback runs directly. From other threads the call is queued
    // there with copies of the callback and message, so they outlive this call.
    if (juce::MessageManager::existsAndIsCurrentThread())
        progressCallback(message);
    else
        juce::MessageManager::callAsync([callback = progressCallback, message] { callback(message); });
}

juce::String PresetUtilities::getNextAutoPresetName()
{
    return nextAutoName.next();
}

juce::StringArray PresetUtilities::generateRandomPreset(const juce::String& profilePath,
                                                        ProgressCallback progressCallback,
                                                        const juce::String& presetName)
{
    auto& appState = AppState::getInstance();
    auto progress = [&](const juce::String& message)
    { reportGenerationProgress(progressCallback, presetName, message); };

    appState.reportStatus("Starting", "Generating preset: " + presetName);
    progress("Generating Random Preset");
    progress("----------------------------------");

    // The lock is held only for the check; initPresetState runs without it.
    const auto storeIsEmpty = [&appState]
    {
        const juce::ScopedLock lock(appState.getLock());
        return appState.getPresetsTree().getNumChildren() == 0;
    };
    if (storeIsEmpty())
    {
        progress("Initializing presets database...");
        appState.initPresetState();
    }

    {
        // This reading only feeds the progress text; the profile used for the draw is read again
        // below and falls back to the active profile 1 when profilePath is empty.
        const auto reading = appState.readHearingProfile(profilePath);
        const auto& passed = reading.getData();
        const auto passedDrive = reading.drive;
        progress("Analyzing hearing profile: " + profilePath);
        progress("Profile details:\n- Median Critical Range Loss: " +
                 juce::String(passed.medianLossCriticalRange, 1) +
                 " dB\n- Limiter Category: " + juce::String(passed.limiterCategory) +
                 "\n- Drive Value: " + juce::String(passedDrive, 2) + " dB");
    }

    progress("Selecting random subpresets for each frequency band...");
    juce::String summary = "Selected subpresets:\n";

    // The calling thread's own generator: batch jobs draw at the same time on different threads.
    auto& random = platform::threadRandom();
    log("Using random seed: " + juce::String(random.getSeed()));

    std::map<juce::String, juce::String> selections;
    const auto profile = readDrawProfile(profilePath);
    // Only a positive category gets a range folder; without one, every limiter preset stays a
    // candidate.
    const auto rangeFolder = profile.category > 0
                                 ? HearingProfileUtilities::getLimiterCategoryDir(profile.category)
                                 : juce::String();

    if (profile.path.isNotEmpty())
    {
        const auto profileLine = "Using profile: " + profile.path +
                                 ", limiter category: " + juce::String(profile.category) +
                                 ", drive value: " + juce::String(profile.drive, 2) + " dB";
        progress("Analyzing your hearing profile characteristics...");
        progress("Your profile requires a limiter category of " + juce::String(profile.category) + " (" +
                 rangeFolder + ") with a drive value of " + juce::String(profile.drive, 2) + " dB");
        progress(profileLine);
        log(profileLine);
    }

    progress("Selecting appropriate limiter presets for your hearing profile...");
    auto candidates = getPresetNamesInCategory("limiter");
    if (profile.category > 0)
    {
        progress("Your hearing profile requires: " + rangeFolder);
        // Names returned by searchPresetNames for the range folder replace the full limiter list;
        // when there are none, the full list is kept.
        const auto matching = appState.searchPresetNames(rangeFolder);
        if (!matching.isEmpty())
        {
            candidates = matching;
            progress("Found " + juce::String(candidates.size()) +
                     " limiter presets suitable for your hearing profile");
            progress("These presets are specifically designed for " + rangeFolder + " hearing profiles");
            log("Found " + juce::String(candidates.size()) + " limiter presets for category " +
                juce::String(profile.category) + " (" + rangeFolder + ")");
        }
        else
        {
            progress(
                "No specific limiter presets found for your hearing profile category. Using default presets "
                "instead.");
            log("No limiter presets found for category " + juce::String(profile.category) + " (" +
                rangeFolder + "), using all limiter presets instead");
        }
    }

    progress("Randomly selecting limiter preset for your unique sound...");
    // With no candidates the result has no limiter entry.
    if (const auto n = candidates.size(); n > 0)
    {
        // k lies between 0 and n - 1, and the summary reports it together with n.
        const auto k = random.nextInt(n);
        const auto& name = candidates[k];
        selections["limiter"] = name;
        progress("Selected limiter preset: " + name);
        if (profile.category > 0)
        {
            progress("This preset was chosen from " + juce::String(n) +
                     " options in your hearing profile category");
            summary << "limiter: " << name << " (category " << profile.category << ", index " << k << " of "
                    << n << ")\n";
        }
        else
        {
            progress("This preset was randomly selected from the general limiter preset collection");
            summary << "limiter: " << name << " (random selection, no profile category, index " << k << " of "
                    << n << ")\n";
        }
    }

    // Each category draws independently; an empty one is skipped with a warning, so its key is
    // absent from the result.
    for (const auto& [category, index] : drawnCategories)
    {
        const auto names = getPresetsByCategoryIndex(index);
        const auto n = names.size();
        progress("Category '" + juce::String(category) + "' (index " + juce::String(index) + ") has " +
                 juce::String(n) + " available presets");
        if (n < 1)
        {
            progress("WARNING: No presets found for category '" + juce::String(category) + "' (index " +
                     juce::String(index) + ")");
            continue;
        }

        const auto k = random.nextInt(n);
        selections[category] = names[k];
        summary << category << ": " << names[k] << " (index " << k << " of " << n << ")\n";
        progress("Selected '" + names[k] + "' from category '" + juce::String(category) + "'");
    }

    log(summary);
    log("Adding drive value: " + juce::String(profile.drive, 2) + " dB to result");

    juce::StringArray result;
    // std::map iterates by category name, so the result lines come out alphabetically (base, conv,
    // cr, ...) rather than in draw order.
    for (const auto& [category, name] : selections)
        result.add(category + ":" + name);
    // Drive is added only when positive and with two decimals; hc_on and lim_on are always set to
    // ON.
    if (profile.drive > 0.0f)
        result.add("drive:" + juce::String(profile.drive, 2));
    result.add("hc_on:ON");
    result.add("lim_on:ON");

    progress(formatClosingReport(presetName, result));
    return result;
}
