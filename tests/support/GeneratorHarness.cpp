#include "support/GeneratorHarness.h"

#include "app/AppState.h"
#include "support/MessagePump.h"

namespace testsupport
{
// Uses the system's separators, so it matches the ids the library scan gives.
const juce::String GeneratorHarness::userProfileId = profileId("User/Default/listener");

juce::File getSourceFolder()
{
    return juce::File(KAVO_SOURCE_DIR);
}

void copyStandinProfiles(const juce::File& sharedFolder)
{
    const auto target = sharedFolder.getChildFile("lib/profile/Factory/Default");
    target.createDirectory();
    for (const auto& file : getSourceFolder()
                                .getChildFile("Resources/standin-profiles")
                                .findChildFiles(juce::File::findFiles, false, "*.csv"))
        file.copyFileTo(target.getChildFile(file.getFileName()));
}

GeneratorHarness::GeneratorHarness()
{
    copyStandinProfiles(harness.roots.shared());
    // The user profile sits 12 dB above the reference levels on the right ear and 10 dB above them
    // on the left.
    writeLibraryProfile(harness.roots.shared(), userProfileId, referenceRows(12.0, 10.0));
    AppState::getInstance().initHearingProfileState();

    // The preset assistant's transcript shows the generator's reports; until the assistant's own panel
    // puts it on the page, the harness does.
    auto& transcript = component().presetAiTranscript;
    if (transcript.getParentComponent() == nullptr)
    {
        transcript.setMultiLine(true);
        component().addChildComponent(transcript);
    }

    component().hasShownPresetGeneratorAlert = true;
    harness.show(true, MainComponent::PresetGenerator);
}

GeneratorHarness::~GeneratorHarness()
{
    harness.destroyComponent();
    // Runs the message loop for 20 ms after the component is gone, before the members' destructors
    // run.
    pumpMessages(20);
}

juce::File GeneratorHarness::autoFolder() const
{
    return harness.roots.shared().getChildFile("preset/Kavo/full/User/AUTO");
}

bool GeneratorHarness::clickAndWait(juce::Button& button, const std::function<bool()>& condition,
                                    int timeoutMs)
{
    button.triggerClick();
    return pumpUntil(condition, timeoutMs);
}
} // namespace testsupport
