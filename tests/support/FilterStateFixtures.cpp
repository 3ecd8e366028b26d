/*
 * Builds hearing-profile records from rows without any file, and scopes the process-wide filter
 * state for tests. makeProfileRecord takes the record's name from the last '/' segment of the id
 * and fills its three clean columns from each row; addStateProfile hands the record to AppState
 * with an empty file. ScopedFilterStateReset saves the latest response and the diagnostics flag,
 * clears them, and restores both when it ends.
 */
#include "support/FilterStateFixtures.h"

#include "app/AppState.h"
#include "hearing/FilterDiagnostics.h"
#include "hearing/FilterResponseUtilities.h"
#include "support/FilterDataPointsAccess.h"

namespace testsupport
{
HearingProfileData makeProfileRecord(const juce::String& profileId, const std::vector<ProfileRow>& rows,
                                     float driveValue, int limiterCategory, float criticalRangeLoss)
{
    HearingProfileData profile;
    // For "User/Default/listener" the name is "listener"; an id without "/" keeps the whole id as
    // its name.
    profile.name = profileId.fromLastOccurrenceOf("/", false, false);
    profile.profilePath = profileId;
    profile.limiterCategory = limiterCategory;
    profile.limiterCategoryDir = "0-3dBCorr";
    profile.medianLossCriticalRange = criticalRangeLoss;
    profile.driveValue = driveValue;
    for (const auto& row : rows)
    {
        profile.freqReducedClean.add((float) row.frequency);
        profile.rightResultsClean.add((float) row.right);
        profile.leftResultsClean.add((float) row.left);
    }
    return profile;
}

void addStateProfile(const juce::String& profileId, const std::vector<ProfileRow>& rows, float driveValue,
                     int limiterCategory, float criticalRangeLoss)
{
    AppState::getInstance().addHearingProfile(
        juce::File(), makeProfileRecord(profileId, rows, driveValue, limiterCategory, criticalRangeLoss));
}

ScopedFilterStateReset::ScopedFilterStateReset()
    : savedResponse(AppState::getInstance().getFilterResponse()),
      diagnosticsWereEnabled(FilterDiagnostics::isEnabled())
{
    FilterDiagnostics::setEnabled(false);
    FilterDataPointsAccess::clear();
    FilterResponseUtilities::setGlobalFilterResponseCallback({});
    AppState::getInstance().setFilterResponse({});
}

ScopedFilterStateReset::~ScopedFilterStateReset()
{
    // The callback and data points are cleared before the saved response comes back, so nothing
    // the test added outlives it.
    FilterResponseUtilities::setGlobalFilterResponseCallback({});
    FilterDataPointsAccess::clear();
    AppState::getInstance().setFilterResponse(savedResponse);
    FilterDiagnostics::setEnabled(diagnosticsWereEnabled);
}
} // namespace testsupport
