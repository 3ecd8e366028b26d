// Prints where the controls a first-time user clicks lie in the 800 x 720 window, by laying out the
// same window the app builds. The end-to-end test clicks these points with real X input events, so a
// layout change moves the clicks with it.
//
//   kavo_layout_probe      prints "<name> <x> <y>" lines: the centre of each control, window-relative
//
// Run it with its own temporary HOME and KAVO_PROGRAMDATA: it builds a full window, which reads and
// writes the per-user files.

#include "app/AppState.h"
#include "platform/AudioDeviceSeam.h"
#include "ui/ExportWarningDialog.h"
#include "ui/MainComponent.h"

#include <cstdio>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
juce::JUCEApplicationBase* createNoApplication()
{
    return nullptr;
}

class QuietLogger : public juce::Logger
{
    void logMessage(const juce::String&) override {}
};

void printCentre(MainComponent& window, const char* name, juce::Component& control)
{
    const auto centre = window.getLocalArea(&control, control.getLocalBounds()).getCentre();
    std::printf("%s %d %d\n", name, centre.x, centre.y);
}
} // namespace

int main()
{
    juce::JUCEApplicationBase::createInstance = &createNoApplication;
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    QuietLogger quiet;
    juce::Logger::setCurrentLogger(&quiet);
    platform::setAudioDeviceOpener([](juce::AudioDeviceManager&, int, int) { return juce::String("none"); });

    int result = 1;
    {
        MainComponent window;
        window.setSize(800, 720);
        window.resized();

        printCentre(window, "email", window.emailField);
        printCentre(window, "password", window.passwordField);
        printCentre(window, "login", window.loginButton);

        AppState::getInstance().setLoggedIn(true);
        window.hasFetchedData = true; // no requests from the probe
        window.currentView = MainComponent::Home;
        window.resized();
        printCentre(window, "presetGenerator", window.presetGeneratorButton);

        window.hasShownPresetGeneratorAlert = false;
        window.showPresetGeneratorPage();
        printCentre(window, "randomize", window.randomizeButton);
        if (window.presetGeneratorNoticeDialog != nullptr)
        {
            printCentre(window, "noticeAgree", window.presetGeneratorNoticeDialog->agreeButton);
            result = 0;
        }

        AppState::getInstance().setLoggedIn(false);
    }
    // The preset store would otherwise outlive the leak counters at exit.
    AppState::getInstance().initPresetState();

    std::fflush(stdout);
    juce::Logger::setCurrentLogger(nullptr);
    platform::setAudioDeviceOpener({});
    return result;
}
