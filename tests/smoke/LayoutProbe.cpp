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
#include "ui/CustomErrorDialog.h"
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
        printCentre(window, "showPassword", window.showPasswordButton);
        printCentre(window, "signupLink", window.signupLinkButton);
        printCentre(window, "termsLink", window.termsLinkButton);

        AppState::getInstance().setLoggedIn(true);
        window.hasFetchedData = true; // no requests from the probe
        window.currentView = MainComponent::Home;
        window.resized();
        printCentre(window, "presetGenerator", window.presetGeneratorButton);
        // The navigation pills; walks of real input tell them by the "pill." prefix.
        printCentre(window, "pill.home", window.homeButton);
        printCentre(window, "pill.syncTests", window.syncTestsButton);
        printCentre(window, "pill.presetGenerator", window.presetGeneratorButton);
        printCentre(window, "pill.aiAssistant", window.aiAssistantButton);
        printCentre(window, "pill.account", window.accountButton);
        printCentre(window, "migration", window.migrationButton);
        printCentre(window, "productLink", window.productLinkButton);
        printCentre(window, "hearingTestLink", window.hearingTestLinkButton);

        window.showPage(MainComponent::HearingTests);
        printCentre(window, "sendResults", window.sendResultsButton);
        printCentre(window, "testsTable", window.testsTable);

        window.showPage(MainComponent::AIAssistant);
        printCentre(window, "aiQuestion", window.aiQuestionBox);
        printCentre(window, "aiSend", window.aiSendButton);

        window.showPage(MainComponent::Account);
        printCentre(window, "logout", window.logoutButton);
        printCentre(window, "twoFactorToggle", window.twoFactorToggle);
        printCentre(window, "emailCommunicationToggle", window.emailCommunicationToggle);

        window.hasShownPresetGeneratorAlert = false;
        window.showPresetGeneratorPage();
        printCentre(window, "randomize", window.randomizeButton);
        printCentre(window, "getStarted", window.getStartedButton);
        printCentre(window, "batchPresets", window.batchPresetsButton);
        printCentre(window, "profileMode", window.profileModeButton);
        printCentre(window, "cancel", window.cancelButton);
        printCentre(window, "presetAiQuestion", window.presetAiQuestionBox);
        printCentre(window, "presetAiSend", window.presetAiSendButton);
        if (window.presetGeneratorNoticeDialog != nullptr)
        {
            printCentre(window, "noticeAgree", window.presetGeneratorNoticeDialog->agreeButton);
            printCentre(window, "noticeCancel", window.presetGeneratorNoticeDialog->cancelButton);
            result = 0;
        }

        window.showErrorDialog("Error", "probe");
        if (window.activeErrorDialog != nullptr)
            printCentre(window, "errorOk", window.activeErrorDialog->okButton);

        AppState::getInstance().setLoggedIn(false);
    }
    // The preset store would otherwise outlive the leak counters at exit.
    AppState::getInstance().initPresetState();

    std::fflush(stdout);
    juce::Logger::setCurrentLogger(nullptr);
    platform::setAudioDeviceOpener({});
    return result;
}
