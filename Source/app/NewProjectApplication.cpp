#include "app/NewProjectApplication.h"

#include "app/AppLogging.h"
#include "app/ProcessUtils.h"
#include "platform/WindowSystemEvents.h"

#include "ui/MainComponent.h"

NewProjectApplication::~NewProjectApplication()
{
    mainWindow.reset();
    releaseLookAndFeel();
}

void NewProjectApplication::initialise(const juce::String&)
{
    AppLogging::install();

    // The glyphs load while the window is created and shown and the content sets up its state; the
    // content takes them over before it measures any text.
    lookAndFeel = std::make_unique<PreloadedTypefaceLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeel.get());

    mainWindow.reset();
    mainWindow = std::make_unique<MainWindow>(getApplicationName());
    mainWindow->setContentOwned(new MainComponent(), true);

    // A request that holds the message thread (some account requests run there) ends early when the
    // window is asked to close, so the close is acted on at once instead of after the request. Once the
    // quit is under way, messages posted before it still run: a request one of them would start ends
    // at once too.
    ProcessUtils::setMessageThreadStopCheck(
        [this]
        {
            return juce::MessageManager::getInstance()->hasStopMessageBeenSent() ||
                   (mainWindow != nullptr && platform::isCloseRequestWaiting(*mainWindow));
        });
}

void NewProjectApplication::shutdown()
{
    ProcessUtils::setMessageThreadStopCheck({});
    mainWindow.reset();
    releaseLookAndFeel();
    AppLogging::flush();
}

void NewProjectApplication::releaseLookAndFeel()
{
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    lookAndFeel.reset();
}

void NewProjectApplication::systemRequestedQuit()
{
    quit();
}

void NewProjectApplication::anotherInstanceStarted(const juce::String&) {}

NewProjectApplication::MainWindow::MainWindow(const juce::String& name)
    : DocumentWindow(name,
                     juce::Desktop::getInstance().getDefaultLookAndFeel().findColour(
                         juce::ResizableWindow::backgroundColourId),
                     DocumentWindow::allButtons)
{
    // Shown at its final size before its content exists: the content is built while the window
    // system maps it, and the first frame already shows the content.
    setUsingNativeTitleBar(true);
    setResizable(true, true);
    centreWithSize(800, 720);
    setVisible(true);
}

void NewProjectApplication::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
