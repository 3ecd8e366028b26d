/*
 * Builds a MainComponent after swapping in a fake audio opener and clearing AppState's UI fields,
 * and tears these down in the reverse order. show, destroyComponent and restartComponent all act
 * on the one owned component. After destroyComponent, component() and show must not be used until
 * a restart.
 */
#include "support/MainComponentHarness.h"

#include "app/AppState.h"
#include "platform/AudioDeviceSeam.h"
#include "support/MessagePump.h"

namespace testsupport
{
void resetAppStateUi()
{
    auto& state = AppState::getInstance();
    state.setLoggedIn(false);
    using Setter = void (AppState::*)(const juce::String&);
    // Every setter listed takes a String, and each one is given an empty string.
    for (Setter setter : {&AppState::setStatusText, &AppState::setAIOutputText,
                          &AppState::setInstructionsText, &AppState::setAIRenderOutput,
                          &AppState::setPresetAIChatOutput, &AppState::setPresetGenerationStatus,
                          &AppState::setStatusCallback, &AppState::setSelectedPresetText})
        (state.*setter)({});
}

MainComponentHarness::MainComponentHarness()
{
    // Installed before the component is built, so the component's audio setup sees this opener and
    // gets its error text.
    platform::setAudioDeviceOpener([](juce::AudioDeviceManager&, int, int)
                                   { return juce::String("No audio device in tests"); });
    resetAppStateUi();
    mainComponent = std::make_unique<MainComponent>();
}

MainComponentHarness::~MainComponentHarness()
{
    destroyComponent();
    pumpMessages(20);
    resetAppStateUi();
    // The store's objects would otherwise outlive JUCE's leak counters at exit and be reported.
    AppState::getInstance().initPresetState();
    platform::setAudioDeviceOpener({});
}

void MainComponentHarness::show(bool signedIn, int view)
{
    AppState::getInstance().setLoggedIn(signedIn);
    mainComponent->hasFetchedData = true;
    mainComponent->currentView = view;
    mainComponent->resized();
}

void MainComponentHarness::destroyComponent()
{
    mainComponent.reset();
}

void MainComponentHarness::restartComponent()
{
    destroyComponent();
    // Pending messages run before the UI fields are cleared and the new component is built.
    pumpMessages(20);
    resetAppStateUi();
    mainComponent = std::make_unique<MainComponent>();
}
} // namespace testsupport
