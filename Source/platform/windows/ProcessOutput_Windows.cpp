/*
 * Sends program output to the debugger or to standard output, and runs one hook when the process
 * dies from SIGABRT, SIGTERM or an unhandled exception. The hook sits in an atomic, so it can be
 * swapped while the handlers, installed only once, read it. After the hook runs, a signal is
 * raised again with its default action, and an exception goes on to the filter that was in place
 * before.
 */
#include "platform/ProcessOutput.h"

#include <atomic>
#include <csignal>
#include <mutex>
#include <string>
#include <windows.h>

namespace platform
{
namespace
{
std::atomic<void (*)() noexcept> fatalHook{nullptr};

void runHook() noexcept
{
    if (const auto hook = fatalHook.load())
        hook();
}

void onSignal(int signalNumber)
{
    runHook();
    // The default action is restored first, so the raise ends the process instead of entering
    // onSignal again.
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* exception)
{
    runHook();
    return previousFilter != nullptr ? previousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}
} // namespace

void writeToOutput(OutputStream stream, const char* data, std::size_t size) noexcept
{
    if (stream == OutputStream::log)
    {
        // The debugger output, as the framework's own logger writes it: UTF-16, one call per block.
        const int length = ::MultiByteToWideChar(CP_UTF8, 0, data, (int) size, nullptr, 0);
        if (length <= 0)
            return;
        std::wstring text((size_t) length, L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, data, (int) size, text.data(), length);
        ::OutputDebugStringW(text.c_str());
        return;
    }

    const auto handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return;
    // WriteFile may write less than was asked, so the loop goes on from where the last write
    // stopped. A zero-byte write ends it, so the loop never spins without progress.
    while (size > 0)
    {
        DWORD written = 0;
        if (!::WriteFile(handle, data, (DWORD) size, &written, nullptr) || written == 0)
            return;
        data += written;
        size -= written;
    }
}

void setFatalSignalHook(void (*hook)() noexcept)
{
    static std::once_flag installed;
    // The hook is stored on every call, so a later call replaces it without installing the
    // handlers again.
    fatalHook.store(hook);
    std::call_once(installed,
                   []
                   {
                       std::signal(SIGABRT, onSignal);
                       std::signal(SIGTERM, onSignal);
                       previousFilter = ::SetUnhandledExceptionFilter(onUnhandledException);
                   });
}
} // namespace platform
