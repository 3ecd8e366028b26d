#pragma once

#include "hearing/HearingProfileData.h"
#include "hearing/KAVOFilterProcessor.h"
#include "support/HearingProfileFiles.h"

#include <juce_core/juce_core.h>
#include <vector>

namespace testsupport
{
// An analysed profile record (no file); rows are {frequency, right level, left level} like a profile
// file's columns.
HearingProfileData makeProfileRecord(const juce::String& profileId, const std::vector<ProfileRow>& rows,
                                     float driveValue = 0.0f, int limiterCategory = 1,
                                     float criticalRangeLoss = 0.0f);

// Puts such a record straight into AppState's profile list.
void addStateProfile(const juce::String& profileId, const std::vector<ProfileRow>& rows,
                     float driveValue = 0.0f, int limiterCategory = 1, float criticalRangeLoss = 0.0f);

// Starts from an empty latest response, an empty list of data points and no process-wide callback, and
// restores the latest response it found when it ends. Also resets the
// profile list, the preset store and the profile selection (ScopedProfileStateReset) and keeps the
// diagnostic listings quiet.
class ScopedFilterStateReset
{
public:
    ScopedFilterStateReset();
    ~ScopedFilterStateReset();
    ScopedFilterStateReset(const ScopedFilterStateReset&) = delete;
    ScopedFilterStateReset& operator=(const ScopedFilterStateReset&) = delete;

private:
    ScopedProfileStateReset profileReset;
    KAVOFilterProcessor::FilterResponse savedResponse;
    bool diagnosticsWereEnabled;
};
} // namespace testsupport
