/*
 * Starts a program with posix_spawnp, with its three standard streams opened on /dev/null, then
 * polls for its end every 5 ms until a deadline on the steady clock. An exit code comes back only
 * for a normal exit. A failed start, a wait error, an end by signal or a passed deadline all give
 * -1.
 */
#include "QuietProcess.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace standin
{
int runQuietly(const std::vector<std::string>& arguments, int timeoutMs)
{
    if (arguments.empty())
        return -1;

    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY,
                                         0);

    pid_t child = 0;
    // argv[0] is both the name searched on PATH and the child's first argument; the child inherits
    // this process's environment.
    const auto spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    // The file actions are only needed during the spawn, so they are freed whether it worked or
    // not.
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (true)
    {
        const auto waited = ::waitpid(child, &status, WNOHANG);
        if (waited == child)
            break;
        // EINTR only retries on the next pass; any other wait error ends the call with -1.
        if (waited < 0 && errno != EINTR)
            return -1;
        // Example: with timeoutMs 30000 and a child that never ends, about 6000 polls happen, then
        // SIGKILL and a blocking waitpid so no zombie stays behind.
        if (std::chrono::steady_clock::now() >= deadline)
        {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child ended by a signal also gives -1, so -1 never tells which failure happened.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace standin
