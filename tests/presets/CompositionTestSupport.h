#pragma once

#include "app/AppState.h"
#include "hearing/FilterDiagnostics.h"
#include "hearing/KAVOFilterProcessor.h"
#include "support/AppStateAccess.h"
#include "support/HearingProfileFiles.h"

// Shared by the composition, random-selection and Pure Theory tests.
namespace compositiontest
{
// Empties the preset store, the profiles and the profile selections for the test and again afterwards,
// puts back the latest filter response and the status report, and keeps the filter computation's
// diagnostic printing out of the test output.
class ScopedCompositionState
{
public:
    ScopedCompositionState()
        : savedResponse(AppState::getInstance().getFilterResponse()),
          savedStatus(AppState::getInstance().getStatusCallback())
    {
    }

    ~ScopedCompositionState()
    {
        auto& appState = AppState::getInstance();
        const juce::ScopedLock lock(appState.getLock());
        testsupport::AppStateAccess::latestResponse(appState) = savedResponse;
        appState.setStatusCallback(savedStatus);
    }

private:
    testsupport::ScopedProfileStateReset profileReset;
    FilterDiagnostics::ScopedSink quietDiagnostics{[](const std::string&) {}};
    KAVOFilterProcessor::FilterResponse savedResponse;
    juce::String savedStatus;
};

// A profile node with the given analysis values and no CSV behind it (the file only gives a time).
inline void addProfileRecord(const juce::String& profilePath, int limiterCategory, float drive,
                             float criticalRangeLoss = 0.0f)
{
    HearingProfileData profile;
    profile.name = profilePath.fromLastOccurrenceOf("/", false, false);
    profile.profilePath = profilePath;
    profile.limiterCategory = limiterCategory;
    profile.driveValue = drive;
    profile.medianLossCriticalRange = criticalRangeLoss;
    AppState::getInstance().addHearingProfile(juce::File(), profile);
}
} // namespace compositiontest
