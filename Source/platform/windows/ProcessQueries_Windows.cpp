#include "platform/ProcessQueries.h"

#include <windows.h>

namespace platform
{
int currentProcessId()
{
    return (int) ::GetCurrentProcessId();
}

bool isProcessRunning(int processId)
{
    if (processId <= 0)
        return false;

    const auto process = ::OpenProcess(SYNCHRONIZE, FALSE, (DWORD) processId);
    if (process == nullptr)
        return ::GetLastError() == ERROR_ACCESS_DENIED; // exists, but belongs to someone else

    // An ended process stays openable while anyone holds a handle to it: only a pending wait means running.
    const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return running;
}
} // namespace platform
