#pragma once

#include "support/TempRoots.h"
#include "ui/MainComponent.h"

#include <memory>

namespace testsupport
{
// A MainComponent built in-process with fresh temporary roots, no sound card (the audio opener reports
// that no device exists) and a signed-out AppState. Tears everything down in reverse order.
class MainComponentHarness
{
public:
    MainComponentHarness();
    ~MainComponentHarness();

    MainComponent& component() { return *mainComponent; }

    // Sets the sign-in state and the page, marks the one-time fetch as done and lays the window out.
    void show(bool signedIn, int view);

    // Deletes the component now (the harness keeps the roots until it ends).
    void destroyComponent();

    // Deletes the component and builds a new one on the same roots: the next start of the app.
    void restartComponent();

    const TempRoots roots;

private:
    std::unique_ptr<MainComponent> mainComponent;
};

// Resets the sign-in flag and the eight UI texts of AppState.
void resetAppStateUi();
} // namespace testsupport
