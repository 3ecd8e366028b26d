// Button, key and mouse dispatch, page navigation and web links.
//
// Placeholder until the dispatch work lands: actions are only logged, so no control claims a result.
#include "ui/MainComponent.h"

namespace
{
void logNotAvailable(const juce::String& what)
{
    juce::Logger::writeToLog("MainComponent: " + what + " is not available in this build");
}
} // namespace

void MainComponent::buttonClicked(juce::Button* button)
{
    logNotAvailable("button \"" + (button != nullptr ? button->getButtonText() : juce::String()) + "\"");
}

void MainComponent::textEditorReturnKeyPressed(juce::TextEditor&)
{
    logNotAvailable("Return key handling");
}

void MainComponent::mouseDown(const juce::MouseEvent&) {}

void MainComponent::openTermsPage()
{
    logNotAvailable("openTermsPage");
}

void MainComponent::openProductPage()
{
    logNotAvailable("openProductPage");
}

void MainComponent::openHearingTestPage()
{
    logNotAvailable("openHearingTestPage");
}

void MainComponent::togglePasswordVisibility()
{
    logNotAvailable("togglePasswordVisibility");
}

void MainComponent::onSignupLinkClicked()
{
    logNotAvailable("onSignupLinkClicked");
}
