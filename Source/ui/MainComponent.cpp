#include "ui/MainComponent.h"

#include "app/AppState.h"

MainComponent::MainComponent()
{
    setSize(800, 720);

    auto& appState = AppState::getInstance();
    appState.initPresetState();
    appState.logStateSummary();
}

MainComponent::~MainComponent() = default;

void MainComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF060010));
}

void MainComponent::resized() {}
