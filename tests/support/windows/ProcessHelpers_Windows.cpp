/*
 * Windows forms of the process helpers the tests use: the id of a process that has already ended,
 * ending the current process with a marked exit code, and recognising that code in a child's
 * result.
 */
#include "support/ProcessHelpers.h"

#include <string>
#include <windows.h>

namespace testsupport
{
namespace
{
// What the killed process exits with: a value no test program returns by itself.
constexpr UINT killedExitCode = 0xdead;
} // namespace

// Starts a cmd.exe that exits at once and waits for it, so the id returned is of a finished
// process; -1 when it cannot start.
int endedProcessId()
{
    std::wstring commandLine = L"cmd.exe /c exit 0";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                          nullptr, &startup, &info))
        return -1;
    ::WaitForSingleObject(info.hProcess, INFINITE);
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    return (int) info.dwProcessId;
}

void killThisProcess()
{
    ::TerminateProcess(::GetCurrentProcess(), killedExitCode);
    ::ExitProcess(killedExitCode); // not reached
}

// A terminated process reports a normal exit here, so a kill is told apart only by its exit code.
bool wasKilled(const platform::ChildProcessRunner::Result& result)
{
    return result.outcome == platform::ChildProcessRunner::Outcome::exited &&
           result.exitCode == (int) killedExitCode;
}
} // namespace testsupport
