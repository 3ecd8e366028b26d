#pragma once

namespace platform
{
// The running program's process id.
int currentProcessId();

// True while a process with this id exists (also one of another user's, which we may not signal).
bool isProcessRunning(int processId);
} // namespace platform
