#pragma once

#include "support/HearingProfileFiles.h"
#include "support/MainComponentHarness.h"

namespace testsupport
{
// The project's source folder (scripts and resources the tests use).
juce::File getSourceFolder();

// Copies the shipped stand-in factory hearing profiles into <shared>/lib/profile/Factory/Default.
void copyStandinProfiles(const juce::File& sharedFolder);

// A signed-in window on the Preset Generator page, with a temporary shared folder holding the stand-in
// factory profiles and one user profile ("User/Default/listener", a moderate loss), analysed into the
// state. The page's first-use notice counts as already shown. The profile state is reset before and
// after.
class GeneratorHarness
{
public:
    GeneratorHarness();
    ~GeneratorHarness();

    MainComponent& component() { return harness.component(); }
    const TempRoots& roots() const { return harness.roots; }
    juce::File autoFolder() const;
    void destroyComponent() { harness.destroyComponent(); }

    // Clicks the button and pumps until the condition holds (false after the limit).
    bool clickAndWait(juce::Button& button, const std::function<bool()>& condition, int timeoutMs = 20000);

    static const juce::String userProfileId;

private:
    ScopedProfileStateReset profileReset;
    MainComponentHarness harness;
};
} // namespace testsupport
