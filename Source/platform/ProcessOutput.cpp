#include "platform/ProcessOutput.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <unistd.h>

namespace platform
{
namespace
{
constexpr int fatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTERM};
constexpr int numFatalSignals = (int) (sizeof(fatalSignals) / sizeof(fatalSignals[0]));

std::atomic<void (*)() noexcept> fatalHook{nullptr};
struct sigaction previousActions[numFatalSignals];

int indexOfSignal(int signalNumber) noexcept
{
    for (int i = 0; i < numFatalSignals; ++i)
        if (fatalSignals[i] == signalNumber)
            return i;
    return -1;
}

void onFatalSignal(int signalNumber, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    if (const auto hook = fatalHook.load())
        hook();

    // Hand the signal on: the handler that was there before (a sanitizer's, say), else the default.
    if (const int index = indexOfSignal(signalNumber); index >= 0)
        ::sigaction(signalNumber, &previousActions[index], nullptr);

    // A fault raised by the hardware happens again when this handler returns and then meets the restored
    // handler; a signal that was sent (kill, raise, abort) is sent again, delivered once this one returns.
    const bool sentByProcess = info == nullptr || info->si_code <= 0;
    const bool hardwareFault = signalNumber != SIGABRT && signalNumber != SIGTERM && !sentByProcess;
    if (!hardwareFault)
        ::raise(signalNumber);
    errno = savedErrno;
}

void installHandlers()
{
    for (int i = 0; i < numFatalSignals; ++i)
    {
        struct sigaction action
        {
        };
        action.sa_sigaction = onFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(fatalSignals[i], &action, &previousActions[i]);
    }
}
} // namespace

void writeToOutput(OutputStream stream, const char* data, std::size_t size) noexcept
{
    const int descriptor = stream == OutputStream::log ? STDERR_FILENO : STDOUT_FILENO;
    while (size > 0)
    {
        const auto written = ::write(descriptor, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return; // nowhere to report it: the output is gone
        }
        data += written;
        size -= (std::size_t) written;
    }
}

void setFatalSignalHook(void (*hook)() noexcept)
{
    static std::once_flag installed;
    fatalHook.store(hook);
    std::call_once(installed, installHandlers);
}
} // namespace platform
