// The members of HearingProfileUtilities that work on the application state: each reads the analysis
// inputs from AppState and hands them in.

#include "hearing/HearingProfileUtilities.h"

#include "app/AppState.h"

#include <utility>

// Reads with the reference curve AppState holds at the moment of the call; the two-argument
// overload does the reading.
HearingProfileData HearingProfileUtilities::readProfile(const juce::File& profileFile)
{
    return readProfile(profileFile, AppState::getInstance().getReferenceCurve());
}

int HearingProfileUtilities::calculateLimiterCategory(const juce::File& profileFile)
{
    // The category comes from the overload that takes the reference curve explicitly, here
    // AppState's current one.
    return calculateLimiterCategory(profileFile, AppState::getInstance().getReferenceCurve());
}

// The preset name and fallback drive are ignored: the limiter preset is fetched from AppState by
// the name getLimiterPresetName gives for the category.
float HearingProfileUtilities::calculateDriveValue(int category, const juce::String& /*presetName*/,
                                                   float /*fallbackDrive*/, float criticalRangeLoss,
                                                   juce::String* report)
{
    return calculateDriveValue(category, criticalRangeLoss,
                               AppState::getInstance().getLimiterPreset(getLimiterPresetName(category)),
                               report);
}

HearingProfileData
HearingProfileUtilities::processHearingProfile(const juce::File& profileFile, const juce::String& displayName,
                                               std::function<void(const juce::String&)> progressCallback,
                                               juce::StringArray* loggedLines)
{
    // The callback is moved on, together with the analysis inputs AppState gives at the moment of
    // the call.
    return processHearingProfile(profileFile, displayName, std::move(progressCallback),
                                 AppState::getInstance().getProfileAnalysisInputs(), loggedLines);
}
