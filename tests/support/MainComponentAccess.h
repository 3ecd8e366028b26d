#pragma once

#include "ui/MainComponent.h"

namespace testsupport
{
// How many of the window's worker threads still run; tests wait for them to end. Message thread.
struct MainComponentAccess
{
    static int runningWorkers(const MainComponent& window)
    {
        return window.workerThreads.getNumRunning() + window.signInWorkers.getNumRunning();
    }
};
} // namespace testsupport
