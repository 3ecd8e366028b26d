/*
 * Declares the application object, which owns the main window and the look and feel it installs as
 * the default. Because lookAndFeel is declared before mainWindow, it is destroyed after the window
 * even without the explicit resets. The window quits the application when its close button is
 * pressed. On Windows it carries a VBlankRepaintFallback bound to itself; elsewhere it carries a
 * WindowEventsPump.
 */
#pragma once

#include "ui/PreloadedTypefaceLookAndFeel.h"
#include "ui/VBlankRepaintFallback.h"
#include "ui/WindowEventsPump.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The application object: one main window holding MainComponent.
class NewProjectApplication : public juce::JUCEApplication
{
public:
    NewProjectApplication() = default;
    ~NewProjectApplication() override;

    // Also the main window's title, since initialise passes it to MainWindow.
    const juce::String getApplicationName() override { return "KAVO AI"; }
    const juce::String getApplicationVersion() override { return "0.8.2"; }
    // Each launch runs as its own instance; anotherInstanceStarted ignores the others.
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;
    void anotherInstanceStarted(const juce::String& commandLine) override;

    class MainWindow : public juce::DocumentWindow
    {
    public:
        explicit MainWindow(const juce::String& name);
        void closeButtonPressed() override;

    private:
#if JUCE_WINDOWS
        VBlankRepaintFallback repaintFallback{*this};
#else
        WindowEventsPump eventsPump;
#endif

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainWindow)
    };

private:
    // Clears the default before deleting the object. Called from both shutdown and the destructor;
    // the second call finds nothing left to free.
    void releaseLookAndFeel();

    // Outlives the window, which uses it as its default look and feel.
    std::unique_ptr<PreloadedTypefaceLookAndFeel> lookAndFeel;
    std::unique_ptr<MainWindow> mainWindow;
};
