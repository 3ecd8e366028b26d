/*
 * Runs a command with posix_spawnp and polls it until it exits, is signalled, is asked to stop or
 * reaches a deadline. Stdin and stderr always go to /dev/null. Stdout goes to /dev/null or to a
 * freshly created owner-only file. ScopedFd and ScopedFileActions release the descriptor and the
 * spawn actions on every early return. Once the child has been started, every path out of the loop
 * reaps it (waitpid directly or through killAndReap) or returns after a waitpid failure.
 */
#include "platform/ChildProcessRunner.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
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
    // Holds -1 when it owns nothing.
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
    // ok records whether init succeeded, so destroy runs only on initialised actions.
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
    // Retries while the wait is interrupted by a signal, so the killed child is reaped rather than
    // left a zombie.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
}

// Creates `file` afresh for the child's stdout: whatever had its name (a file, a link) is removed, and
// the new file is made exclusively with mode 0600, so nothing is written through a planted link.
int openFreshOwnerOnlyFile(const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    // A missing file is fine; any other unlink failure refuses the run.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return -1;

    // O_EXCL together with O_NOFOLLOW fails if anything reappeared at the path after the unlink.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // fchmod sets exactly 0600, whatever the process umask removed.
    if (fd >= 0 && ::fchmod(fd, 0600) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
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
    // An empty command returns a default Result without spawning.
    if (arguments.isEmpty() || arguments[0].isEmpty())
        return result;

    ScopedFd stdoutFd;
    if (options.stdoutFile != juce::File())
    {
        stdoutFd.reset(openFreshOwnerOnlyFile(options.stdoutFile));
        if (stdoutFd.get() < 0)
            return result;
    }

    ScopedFileActions fileActions;
    // Stdin is read from /dev/null and stderr is discarded.
    if (!fileActions.ok ||
        ::posix_spawn_file_actions_addopen(&fileActions.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) !=
            0 ||
        ::posix_spawn_file_actions_addopen(&fileActions.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) !=
            0)
        return result;

    // Stdout goes to the prepared file when there is one, otherwise to /dev/null.
    const int stdoutAction =
        stdoutFd.get() >= 0
            ? ::posix_spawn_file_actions_adddup2(&fileActions.actions, stdoutFd.get(), STDOUT_FILENO)
            : ::posix_spawn_file_actions_addopen(&fileActions.actions, STDOUT_FILENO, "/dev/null", O_WRONLY,
                                                 0);
    if (stdoutAction != 0)
        return result;

    // The strings must outlive argv, whose pointers point into them.
    std::vector<std::string> argumentStorage;
    argumentStorage.reserve((size_t) arguments.size());
    for (const auto& argument : arguments)
        argumentStorage.emplace_back(argument.toStdString());

    std::vector<char*> argv;
    for (auto& argument : argumentStorage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawnp searches PATH for argv[0] and passes the current environment.
    if (::posix_spawnp(&pid, argv[0], &fileActions.actions, nullptr, argv.data(), environ) != 0)
        return result;

    stdoutFd.reset(); // the child holds its own copy

    // A negative timeout counts as 0. The child still gets one waitpid check before timedOut.
    const auto deadline =
        juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax(0, options.timeoutMs);
    auto* const callingThread = juce::Thread::getCurrentThread();
    auto* const callingJob = juce::ThreadPoolJob::getCurrentThreadPoolJob();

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

        // Stopping the calling thread or its pool job, or a true stopWhen, kills the child.
        if ((callingThread != nullptr && callingThread->threadShouldExit()) ||
            (callingJob != nullptr && callingJob->shouldExit()) || (options.stopWhen && options.stopWhen()))
        {
            killAndReap(pid);
            return {Outcome::interrupted, -1};
        }

        if (juce::Time::getMillisecondCounter() >= deadline)
        {
            killAndReap(pid);
            return {Outcome::timedOut, -1};
        }

        // The interval is the longest extra delay in noticing an exit, a stop request or the
        // deadline.
        juce::Thread::sleep(options.pollIntervalMs);
    }
}
} // namespace platform
