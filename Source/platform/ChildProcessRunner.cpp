#include "platform/ChildProcessRunner.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform
{
namespace
{
// Owns a file descriptor for the length of one run.
class ScopedFd
{
public:
    explicit ScopedFd(int fdToOwn = -1) noexcept : fd(fdToOwn) {}
    ~ScopedFd() { reset(); }
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;

    void reset(int newFd = -1) noexcept
    {
        if (fd >= 0)
            ::close(fd);
        fd = newFd;
    }
    int get() const noexcept { return fd; }

private:
    int fd;
};

class ScopedFileActions
{
public:
    ScopedFileActions() { ok = ::posix_spawn_file_actions_init(&actions) == 0; }
    ~ScopedFileActions()
    {
        if (ok)
            ::posix_spawn_file_actions_destroy(&actions);
    }
    ScopedFileActions(const ScopedFileActions&) = delete;
    ScopedFileActions& operator=(const ScopedFileActions&) = delete;

    bool ok = false;
    posix_spawn_file_actions_t actions{};
};

void killAndReap(pid_t pid)
{
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
}
} // namespace

ChildProcessRunner::Result ChildProcessRunner::run(const juce::StringArray& arguments, int timeoutMs,
                                                   int pollIntervalMs)
{
    Result result;
    if (arguments.isEmpty() || arguments[0].isEmpty())
        return result;

    int pipeFds[2] = {-1, -1};
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return result;
    ScopedFd readEnd(pipeFds[0]);
    ScopedFd writeEnd(pipeFds[1]);

    ScopedFileActions fileActions;
    if (!fileActions.ok ||
        ::posix_spawn_file_actions_addopen(&fileActions.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) !=
            0 ||
        ::posix_spawn_file_actions_adddup2(&fileActions.actions, writeEnd.get(), STDOUT_FILENO) != 0 ||
        ::posix_spawn_file_actions_adddup2(&fileActions.actions, writeEnd.get(), STDERR_FILENO) != 0)
        return result;

    std::vector<std::string> argumentStorage;
    argumentStorage.reserve((size_t) arguments.size());
    for (const auto& argument : arguments)
        argumentStorage.emplace_back(argument.toStdString());

    std::vector<char*> argv;
    for (auto& argument : argumentStorage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    if (::posix_spawnp(&pid, argv[0], &fileActions.actions, nullptr, argv.data(), environ) != 0)
        return result;

    writeEnd.reset(); // only the child writes; the read end stays open and unread until we return

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax(0, timeoutMs);
    auto* const callingThread = juce::Thread::getCurrentThread();

    for (;;)
    {
        int status = 0;
        const auto waited = ::waitpid(pid, &status, WNOHANG);

        if (waited == pid)
        {
            if (WIFEXITED(status))
                return {Outcome::exited, WEXITSTATUS(status)};
            if (WIFSIGNALED(status))
                return {Outcome::signalled, WTERMSIG(status)};
            continue; // stopped or continued: keep waiting
        }

        if (waited < 0 && errno != EINTR)
            return {Outcome::failedToStart, -1};

        if (callingThread != nullptr && callingThread->threadShouldExit())
        {
            killAndReap(pid);
            return {Outcome::interrupted, -1};
        }

        if (juce::Time::getMillisecondCounter() >= deadline)
        {
            killAndReap(pid);
            return {Outcome::timedOut, -1};
        }

        juce::Thread::sleep(pollIntervalMs);
    }
}
} // namespace platform
