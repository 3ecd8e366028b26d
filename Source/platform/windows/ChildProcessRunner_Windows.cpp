// The child-process runner on Windows: CreateProcess without a console window, stdin and unwanted
// output on the NUL device, a polled wait, and TerminateProcess at the limit or when the calling thread
// is asked to exit. A child is never left running.
#include "platform/ChildProcessRunner.h"
#include "platform/WindowsCommandLine.h"

#include <windows.h>

namespace platform
{
namespace
{
// Owns one kernel handle.
class ScopedHandle
{
public:
    explicit ScopedHandle(HANDLE handleToOwn = nullptr) noexcept : handle(handleToOwn) {}
    ~ScopedHandle() { reset(); }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    void reset(HANDLE newHandle = nullptr) noexcept
    {
        if (isValid())
            ::CloseHandle(handle);
        handle = newHandle;
    }
    bool isValid() const noexcept { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const noexcept { return handle; }

private:
    HANDLE handle;
};

HANDLE openInheritable(const wchar_t* path, DWORD access, DWORD disposition)
{
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof(attributes);
    attributes.bInheritHandle = TRUE;
    return ::CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

void terminateAndWait(HANDLE process)
{
    ::TerminateProcess(process, 1);
    ::WaitForSingleObject(process, INFINITE);
}
} // namespace

ChildProcessRunner::Result ChildProcessRunner::run(const juce::StringArray& arguments, int timeoutMs,
                                                   int pollIntervalMs)
{
    Options options;
    options.timeoutMs = timeoutMs;
    options.pollIntervalMs = pollIntervalMs;
    return run(arguments, options);
}

ChildProcessRunner::Result ChildProcessRunner::run(const juce::StringArray& arguments, const Options& options)
{
    Result result;
    if (arguments.isEmpty() || arguments[0].isEmpty())
        return result;

    ScopedHandle nullInput(openInheritable(L"NUL", GENERIC_READ, OPEN_EXISTING));
    ScopedHandle nullOutput(openInheritable(L"NUL", GENERIC_WRITE, OPEN_EXISTING));
    if (!nullInput.isValid() || !nullOutput.isValid())
        return result;

    // The answer file is made afresh, so nothing of an earlier run survives in it.
    ScopedHandle outputFile;
    if (options.stdoutFile != juce::File())
    {
        options.stdoutFile.deleteFile();
        outputFile.reset(openInheritable(options.stdoutFile.getFullPathName().toWideCharPointer(),
                                         GENERIC_WRITE, CREATE_ALWAYS));
        if (!outputFile.isValid())
            return result;
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullInput.get();
    startup.hStdOutput = outputFile.isValid() ? outputFile.get() : nullOutput.get();
    startup.hStdError = nullOutput.get();

    // CreateProcessW may write into the command line buffer, so it gets a private copy.
    const auto commandLine = buildWindowsCommandLine(arguments);
    std::wstring commandLineBuffer(commandLine.toWideCharPointer());

    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, commandLineBuffer.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                          nullptr, nullptr, &startup, &info))
        return result;

    ScopedHandle process(info.hProcess);
    ScopedHandle thread(info.hThread);

    outputFile.reset(); // only the child writes into it now
    const auto deadline =
        juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax(0, options.timeoutMs);
    auto* const callingThread = juce::Thread::getCurrentThread();

    for (;;)
    {
        const auto waited =
            ::WaitForSingleObject(process.get(), (DWORD) juce::jmax(1, options.pollIntervalMs));

        if (waited == WAIT_OBJECT_0)
        {
            DWORD exitCode = 0;
            if (!::GetExitCodeProcess(process.get(), &exitCode))
                return {Outcome::failedToStart, -1};
            return {Outcome::exited, (int) exitCode};
        }

        if (waited == WAIT_FAILED)
        {
            terminateAndWait(process.get());
            return {Outcome::failedToStart, -1};
        }

        if (callingThread != nullptr && callingThread->threadShouldExit())
        {
            terminateAndWait(process.get());
            return {Outcome::interrupted, -1};
        }

        if (juce::Time::getMillisecondCounter() >= deadline)
        {
            terminateAndWait(process.get());
            return {Outcome::timedOut, -1};
        }
    }
}
} // namespace platform
