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
#include <initializer_list>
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

struct NamedControl
{
    const char* name;
    juce::Component& control;
};

// One "<name> <x> <y>" line per control, in the order given.
void printCentres(MainComponent& window, std::initializer_list<NamedControl> controls)
{
    for (const auto& [name, control] : controls)
    {
        const auto centre = window.getLocalArea(&control, control.getLocalBounds()).getCentre();
        std::printf("%s %d %d\n", name, centre.x, centre.y);
    }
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

        printCentres(window, {{"email", window.emailField},
                              {"password", window.passwordField},
                              {"login", window.loginButton},
                              {"showPassword", window.showPasswordButton},
                              {"signupLink", window.signupLinkButton},
                              {"termsLink", window.termsLinkButton}});

        AppState::getInstance().setLoggedIn(true);
        window.hasFetchedData = true; // no requests from the probe
        window.currentView = MainComponent::Home;
        window.resized();
        printCentres(window, {{"presetGenerator", window.presetGeneratorButton}});
        // The navigation pills; walks of real input tell them by the "pill." prefix.
        printCentres(window, {{"pill.home", window.homeButton},
                              {"pill.syncTests", window.syncTestsButton},
                              {"pill.presetGenerator", window.presetGeneratorButton},
                              {"pill.aiAssistant", window.aiAssistantButton},
                              {"pill.account", window.accountButton},
                              {"migration", window.migrationButton},
                              {"player", window.playerButton},
                              {"productLink", window.productLinkButton},
                              {"hearingTestLink", window.hearingTestLinkButton}});

        window.showPage(MainComponent::HearingTests);
        printCentres(window, {{"sendResults", window.sendResultsButton}, {"testsTable", window.testsTable}});

        window.showPage(MainComponent::AIAssistant);
        printCentres(window, {{"aiQuestion", window.aiQuestionBox}, {"aiSend", window.aiSendButton}});

        window.showPage(MainComponent::Account);
        printCentres(window, {{"logout", window.logoutButton},
                              {"twoFactorToggle", window.twoFactorToggle},
                              {"emailCommunicationToggle", window.emailCommunicationToggle}});

        window.hasShownPresetGeneratorAlert = false;
        window.showPresetGeneratorPage();
        printCentres(window, {{"randomize", window.randomizeButton},
                              {"getStarted", window.getStartedButton},
                              {"batchPresets", window.batchPresetsButton},
                              {"profileMode", window.profileModeButton},
                              {"cancel", window.cancelButton},
                              {"presetAiQuestion", window.presetAiQuestionBox},
                              {"presetAiSend", window.presetAiSendButton}});
        if (window.presetGeneratorNoticeDialog != nullptr)
        {
            printCentres(window, {{"noticeAgree", window.presetGeneratorNoticeDialog->agreeButton},
                                  {"noticeCancel", window.presetGeneratorNoticeDialog->cancelButton}});
            result = 0;
        }

        window.showErrorDialog("Error", "probe");
        if (window.activeErrorDialog != nullptr)
            printCentres(window, {{"errorOk", window.activeErrorDialog->okButton}});

        AppState::getInstance().setLoggedIn(false);
    }
    // The preset store would otherwise outlive the leak counters at exit.
    AppState::getInstance().initPresetState();

    std::fflush(stdout);
    juce::Logger::setCurrentLogger(nullptr);
    platform::setAudioDeviceOpener({});
    return result;
}
