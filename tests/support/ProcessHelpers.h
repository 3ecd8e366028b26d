#pragma once

#include "platform/ChildProcessRunner.h"

namespace testsupport
{
// The id of a process that this call started and that has ended (reaped on POSIX, all handles closed on
// Windows), so no running process holds it.
int endedProcessId();

// Ends this process at once, as a kill from outside would: no destructor, no flush, no exit handler
// runs (SIGKILL; TerminateProcess on Windows).
[[noreturn]] void killThisProcess();

// Whether a child's result is that of a child ended by killThisProcess.
bool wasKilled(const platform::ChildProcessRunner::Result& result);
} // namespace testsupport
