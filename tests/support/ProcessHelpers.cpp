/*
 * POSIX helpers: the id of a reaped child, a self-kill by SIGKILL, and a check that a child's
 * result matches that kill.
 */
#include "support/ProcessHelpers.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport
{
int endedProcessId()
{
    const auto pid = ::fork();
    // The child exits at once, and waiting reaps it, so no zombie keeps the id.
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return (int) pid;
}

void killThisProcess()
{
    ::raise(SIGKILL);
    ::_exit(1); // not reached
}

bool wasKilled(const platform::ChildProcessRunner::Result& result)
{
    return result.outcome == platform::ChildProcessRunner::Outcome::signalled && result.exitCode == SIGKILL;
}
} // namespace testsupport
