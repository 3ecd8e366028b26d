#pragma once

#include "app/TaskDispatcher.h"

namespace testsupport
{
// Whether a dispatcher's queue is running a task; tests wait for it to run dry. Any thread.
struct TaskDispatcherAccess
{
    static bool isBusy(const TaskDispatcher& dispatcher) noexcept { return dispatcher.isProcessing.load(); }
};
} // namespace testsupport
