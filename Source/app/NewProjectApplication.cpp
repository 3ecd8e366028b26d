#include "app/NewProjectApplication.h"

#include "app/AppLogging.h"

#include "ui/MainComponent.h"

NewProjectApplication::~NewProjectApplication()
{
    mainWindow.reset();
}

void NewProjectApplication::initialise(const juce::String&)
{
    AppLogging::install();
    mainWindow.reset();
    mainWindow = std::make_unique<MainWindow>(getApplicationName());
}

void NewProjectApplication::shutdown()
{
    mainWindow.reset();
    AppLogging::flush();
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
    setUsingNativeTitleBar(true);
    setContentOwned(new MainComponent(), true);
    setResizable(true, true);
    centreWithSize(getWidth(), getHeight());
    setVisible(true);
}

void NewProjectApplication::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
