#include "ui/MainComponent.h"

#include "account/SignupDialog.h"
#include "account/TwoFactorAuthDialog.h"
#include "app/AppConstants.h"
#include "app/AppState.h"
#include "hearing/HearingProfileUtilities.h"
#include "platform/AudioDeviceSeam.h"
#include "platform/PlatformPaths.h"
#include "presets/PresetUtilities.h"
#include "ui/CustomErrorDialog.h"
#include "ui/CustomNotificationDialog.h"
#include "ui/ExportWarningDialog.h"
#include "ui/PreloadedTypefaceLookAndFeel.h"

#include <system_error>

namespace
{
constexpr int apiThreadStopTimeoutMs = 4000;
constexpr int workerStopTimeoutMs = 5000;

void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}
} // namespace

MainComponent::MainComponent() : juce::Thread("API Thread"), apiBaseUrl(AppConstants::getApiBaseUrl())
{
    safeThis = this;

    // Opening the audio device first lists the sound system's devices, which takes milliseconds: it
    // happens beside the state set-up and is reported where it always was.
    auto audioDeviceOpening = startOpeningAudioDevice();

    // Shared folder tree and the AUTO preset folder. A failure shows later, when something is written.
    HearingProfileUtilities::getSharedDataDirectory();
    PresetUtilities::getAutoPresetFolder();

    auto& appState = AppState::getInstance();
    appState.initPresetState();
    initializeSubpresetCache();
    appState.initHearingProfileState();

    finishOpeningAudioDevice(audioDeviceOpening);

    appState.logStateSummary();

    // Listener calls come with the state's lock held; registering takes it too, keeping the two apart.
    appState.addStateListener(this);

    startTimer(250);
    log("AppState initialized with presets and hearing profiles");

    // Text is measured from here on.
    if (auto* preloaded = dynamic_cast<PreloadedTypefaceLookAndFeel*>(&getLookAndFeel()))
        preloaded->finishPreloading();
    setSize(800, 720);

    loadWarningStates();
    startLoadingLogo();

    createNavigationBar();
    createAIAssistantPanel();
    createPresetGeneratorPanel();
    createAccountView();

    log("Player components will be initialized when Player view is activated");

    aiAgent.loginUtilities = &loginUtilities;
    aiAgent.loadUsageData();
    aiAgent.usageUpdateCallback = [safe = safeThis]
    {
        if (auto* component = safe.getComponent())
            component->updateAIUsageDisplay();
    };

    // Work still running for a dropped sign-in attempt is stopped at once.
    signInFlow.onAttemptDropped = [this] { signInWorkers.signalAll(); };

    // The token watch signs the user out without a click: the window goes back to its login form.
    loginUtilities.onSessionExpired = [this]
    { postToUi([](MainComponent& component) { component.showLoginForm(); }); };

    if (loginUtilities.loadTokenData() && !loginUtilities.isTokenExpired())
    {
        log("Valid token found during initialization, setting logged in state");
        loginUtilities.setLoggedIn(true);
        accountUserName = loginUtilities.getUserFullName();
        accountUserEmail = loginUtilities.getUserEmailAddress();
    }

    startTimer(LoginUtilities::tokenWatchIntervalMs);

    createUsageLabel();
    createLoginForm();
    createFooter();
    createHomePanel();
    createLoginSidePanels();
    createResponseGraph();
    createSyncTestsPage();
    createLogoutButton();

    loginButton.setEnabled(!appState.isLoggedIn());

    updateUIForAutoLogin();
}

MainComponent::~MainComponent()
{
    stopTimer();
    latestFilterResponse().removeListener(this);

    // An open migration window would otherwise be deleted by the framework's shutdown, after this
    // window and the look-and-feels are gone. Deleting it ends its modal state.
    std::unique_ptr<juce::Component>(migrationWindow.getComponent()).reset();

    AppState::getInstance().removeStateListener(this);

    for (auto* button : {&playerButton, &accountButton, &aiAssistantButton, &presetGeneratorButton})
        button->setLookAndFeel(nullptr);

    emailField.removeListener(this);
    passwordField.removeListener(this);

    closeAudioDevice();
    stopApiThread();

    // Workers may still post UI steps; those hold a SafePointer and do nothing once this is gone.
    signInWorkers.stopAll(workerStopTimeoutMs);
    workerThreads.stopAll(workerStopTimeoutMs);
}

std::future<juce::String> MainComponent::startOpeningAudioDevice()
{
    const auto open = [this] { return platform::openDefaultAudioDevices(deviceManager, 2, 2); };
    try
    {
        return std::async(std::launch::async, open);
    }
    catch (const std::system_error&)
    {
        return std::async(std::launch::deferred, open);
    }
}

void MainComponent::finishOpeningAudioDevice(std::future<juce::String>& opening)
{
    const auto error = opening.get();
    deviceManager.addAudioCallback(&processorPlayer);

    if (error.isNotEmpty())
        log("Error initializing audio device: " + error);
    else
        log("Audio device manager initialized successfully");
}

void MainComponent::closeAudioDevice()
{
    deviceManager.removeAudioCallback(&processorPlayer);
    processorPlayer.setProcessor(nullptr);
    log("Removed audio processor player from device manager");

    deviceManager.closeAudioDevice();
    log("Closed audio device");
}

void MainComponent::stopApiThread()
{
    // Never kill the thread: a request's child process is killed as soon as the thread is asked to
    // exit, so the thread returns shortly after; keep waiting rather than leave it running on a
    // destroyed component.
    signalThreadShouldExit();
    if (!waitForThreadToExit(apiThreadStopTimeoutMs))
    {
        log("WARNING: API Thread still running after " + juce::String(apiThreadStopTimeoutMs) +
            " ms; waiting for its request to end");
        waitForThreadToExit(-1);
    }
}

bool MainComponent::launchWorker(const juce::String& workerName, std::function<void()> job)
{
    return workerThreads.launch(workerName, std::move(job));
}

void MainComponent::postToUi(std::function<void(MainComponent&)> step) const
{
    juce::MessageManager::callAsync(
        [target = safeThis, step = std::move(step)]
        {
            if (auto* component = target.getComponent())
                step(*component);
        });
}

void MainComponent::dismissComponentLater(std::unique_ptr<juce::Component> component)
{
    if (component == nullptr)
        return;

    component->setVisible(false);
    dismissedComponents.push_back(std::move(component));
    postToUi(
        [](MainComponent& window)
        {
            // Moved out first: a dismissed component's destructor may dismiss another.
            auto dismissed = std::move(window.dismissedComponents);
            window.dismissedComponents.clear();
        });
}
