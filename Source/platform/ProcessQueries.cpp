/*
 * Asks the kernel about processes through getpid and kill.
 */
#include "platform/ProcessQueries.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace platform
{
int currentProcessId()
{
    return (int) ::getpid();
}

bool isProcessRunning(int processId)
{
    if (processId <= 0)
        return false;
    // Signal 0 only checks; EPERM means the process exists but belongs to another user.
    return ::kill(processId, 0) == 0 || errno == EPERM;
}
} // namespace platform
