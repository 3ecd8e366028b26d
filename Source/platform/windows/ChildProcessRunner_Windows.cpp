// The child-process runner on Windows: CreateProcess without a console window, stdin and unwanted
// output on the NUL device, a polled wait, and TerminateProcess at the limit or when the calling thread
// is asked to exit. A child is never left running.
#include "platform/ChildProcessRunner.h"
#include "platform/WindowsCommandLine.h"

#include <vector>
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

// Names the handles a child inherits: its own three, and none that another thread's child is being given
// at the same moment (that child would hold the other's output file open for its whole life).
class InheritedHandleList
{
public:
    explicit InheritedHandleList(std::vector<HANDLE> handlesToPass) : handles(std::move(handlesToPass))
    {
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage.resize(size);
        list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
        if (!::InitializeProcThreadAttributeList(list, 1, 0, &size))
        {
            list = nullptr;
            return;
        }
        if (!::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                         handles.size() * sizeof(HANDLE), nullptr, nullptr))
        {
            ::DeleteProcThreadAttributeList(list);
            list = nullptr;
        }
    }
    ~InheritedHandleList()
    {
        if (list != nullptr)
            ::DeleteProcThreadAttributeList(list);
    }
    InheritedHandleList(const InheritedHandleList&) = delete;
    InheritedHandleList& operator=(const InheritedHandleList&) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST get() const noexcept { return list; }

private:
    std::vector<HANDLE> handles;
    std::vector<char> storage;
    LPPROC_THREAD_ATTRIBUTE_LIST list = nullptr;
};

// Wine reports a process as ended a moment before it has closed the handles the process inherited. Until
// then the output file cannot be deleted, so wait (briefly) until it can be opened without sharing: the
// caller may read and remove it at once. On Windows the first try succeeds.
void waitUntilReleased(const juce::File& file)
{
    const auto path = file.getFullPathName();
    const auto deadline = juce::Time::getMillisecondCounter() + 2000;
    for (;;)
    {
        const auto handle = ::CreateFileW(path.toWideCharPointer(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE)
        {
            ::CloseHandle(handle);
            return;
        }
        if (::GetLastError() != ERROR_SHARING_VIOLATION || juce::Time::getMillisecondCounter() >= deadline)
            return;
        ::Sleep(2);
    }
}

// Ends the wait for a child: its output file, if any, is the caller's alone from here on.
ChildProcessRunner::Result finished(ChildProcessRunner::Result result, const juce::File& stdoutFile)
{
    if (stdoutFile != juce::File())
        waitUntilReleased(stdoutFile);
    return result;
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

    std::vector<HANDLE> inherited{nullInput.get(), nullOutput.get()};
    if (outputFile.isValid())
        inherited.push_back(outputFile.get());
    const InheritedHandleList handleList(inherited);
    if (handleList.get() == nullptr)
        return result;

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = nullInput.get();
    startup.StartupInfo.hStdOutput = outputFile.isValid() ? outputFile.get() : nullOutput.get();
    startup.StartupInfo.hStdError = nullOutput.get();
    startup.lpAttributeList = handleList.get();

    // CreateProcessW may write into the command line buffer, so it gets a private copy.
    const auto commandLine = buildWindowsCommandLine(arguments);
    std::wstring commandLineBuffer(commandLine.toWideCharPointer());

    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, commandLineBuffer.data(), nullptr, nullptr, TRUE,
                          CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT,
                          nullptr, nullptr, &startup.StartupInfo, &info))
        return result;

    ScopedHandle process(info.hProcess);
    ScopedHandle thread(info.hThread);

    outputFile.reset(); // only the child writes into it now
    const auto deadline =
        juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax(0, options.timeoutMs);
    auto* const callingThread = juce::Thread::getCurrentThread();
    auto* const callingJob = juce::ThreadPoolJob::getCurrentThreadPoolJob();

    for (;;)
    {
        const auto waited =
            ::WaitForSingleObject(process.get(), (DWORD) juce::jmax(1, options.pollIntervalMs));

        if (waited == WAIT_OBJECT_0)
        {
            DWORD exitCode = 0;
            if (!::GetExitCodeProcess(process.get(), &exitCode))
                return finished({Outcome::failedToStart, -1}, options.stdoutFile);
            return finished({Outcome::exited, (int) exitCode}, options.stdoutFile);
        }

        if (waited == WAIT_FAILED)
        {
            terminateAndWait(process.get());
            return finished({Outcome::failedToStart, -1}, options.stdoutFile);
        }

        if ((callingThread != nullptr && callingThread->threadShouldExit()) ||
            (callingJob != nullptr && callingJob->shouldExit()) || (options.stopWhen && options.stopWhen()))
        {
            terminateAndWait(process.get());
            return finished({Outcome::interrupted, -1}, options.stdoutFile);
        }

        if (juce::Time::getMillisecondCounter() >= deadline)
        {
            terminateAndWait(process.get());
            return finished({Outcome::timedOut, -1}, options.stdoutFile);
        }
    }
}
} // namespace platform
