// The members of FilterResponseUtilities that work on the application state: each gathers what the
// hearing code needs from AppState and hands it in.

#include "hearing/FilterResponseUtilities.h"

#include "app/AppState.h"

namespace
{
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

// The returned function keeps a reference to state and reads the profile only when it is called,
// so it must not outlive state.
FilterResponseUtilities::ProfileLookup profileLookupOf(const AppState& state)
{
    return [&state](const juce::String& profileId) { return state.getHearingProfileData(profileId); };
}

// The five lookups each read the state at the moment analysis calls them, not when the bundle is
// built, so they see the values current at that time.
FilterResponseUtilities::AnalysisSources analysisSourcesOf(const AppState& state)
{
    FilterResponseUtilities::AnalysisSources sources;
    sources.lookUpProfile = profileLookupOf(state);
    sources.lookUpDrive = [&state](const juce::String& profileId)
    { return state.getProfileDriveValue(profileId); };
    // The active profile is read at the moment analysis asks for it.
    sources.activeProfile = [&state] { return state.getActiveHearingProfile1(); };
    sources.latestResponse = [&state] { return state.getFilterResponse(); };
    sources.lookUpLimiterPreset = [&state](const juce::String& presetName)
    { return state.getLimiterPreset(presetName); };
    return sources;
}
} // namespace

void FilterResponseUtilities::calculateAndOutputFilterResponse(const juce::String& profilePath1,
                                                               const juce::String& profilePath2,
                                                               const PresetParameters& parameters,
                                                               FilterResponseCallback callback)
{
    auto& state = AppState::getInstance();

    // One computation at a time, from the profile lookups to the callback: the latest response, the
    // data point and the callback all belong to this computation.
    const juce::ScopedLock oneAtATime(state.getLock());

    // The store function saves the result through setFilterResponse while the lock is still held.
    // This keeps a response from another computation from replacing it before the callback runs.
    calculateAndOutputFilterResponse(
        profileLookupOf(state),
        [&state](const FilterResponse& response) { state.setFilterResponse(response); }, profilePath1,
        profilePath2, parameters, callback);
}

void FilterResponseUtilities::displayPresetFilterResponse(const PresetParameters& parameters,
                                                          const juce::String& presetName)
{
    // Only profile1 decides whether a profile is active, and profile2 is passed on as it is, even
    // when empty.
    auto& state = AppState::getInstance();
    auto active = state.getActiveProfiles();
    if (active.profile1.isEmpty())
    {
        // When no profile is active, chooseActiveProfiles picks one. If that also leaves profile1
        // empty, the method logs the error and computes nothing.
        active = state.chooseActiveProfiles();
        if (active.profile1.isEmpty())
        {
            log("Error: No active hearing profile found for filter response calculation");
            return;
        }
    }

    log("Using active profile path: " + active.profile1);
    // Passes an empty callback, so the result reaches the rest of the program only through the
    // stored filter response.
    calculateAndOutputFilterResponse(active.profile1, active.profile2, parameters, {});
    // This line is logged after the calculation has returned.
    log("Filter response calculated for " + presetName + " preset");
}

void FilterResponseUtilities::captureFilterDataForPreset(const juce::String& profilePath1,
                                                         const juce::String& profilePath2,
                                                         const juce::String& presetName,
                                                         const juce::String& presetDescription,
                                                         const PresetParameters& parameters)
{
    auto& state = AppState::getInstance();
    // Held from reading the latest response to storing the point, so both belong to one computation.
    const juce::ScopedLock lock(state.getLock());
    // The stored response is read inside the lock, so it is the one the last locked calculation
    // left behind.
    captureFilterDataForPreset(profileLookupOf(state), state.getFilterResponse(), profilePath1, profilePath2,
                               presetName, presetDescription, parameters);
}

juce::String FilterResponseUtilities::getFilterDataForAIAnalysis()
{
    // No lock is taken here, so each lookup reads the state on its own when the analysis calls it.
    return getFilterDataForAIAnalysis(analysisSourcesOf(AppState::getInstance()));
}

juce::String FilterResponseUtilities::getFilterDataFromHearingProfile()
{
    // Uses the same live lookups as getFilterDataForAIAnalysis and also takes no lock.
    return getFilterDataFromHearingProfile(analysisSourcesOf(AppState::getInstance()));
}
