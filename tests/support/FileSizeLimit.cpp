/*
 * Lowers the soft RLIMIT_FSIZE for the object's lifetime and ignores SIGXFSZ meanwhile, so
 * oversized writes fail with an error instead of ending the process. The destructor puts back the
 * saved soft limit and signal handler.
 */
#include "support/FileSizeLimit.h"

#include <csignal>
#include <sys/resource.h>

namespace testsupport
{
FileSizeLimit::FileSizeLimit(std::uint64_t maxBytes)
{
    rlimit current{};
    if (::getrlimit(RLIMIT_FSIZE, &current) != 0)
        return;
    previousSoftLimit = (std::uint64_t) current.rlim_cur;

    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = current;
    limited.rlim_cur = (rlim_t) maxBytes;
    active = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    if (!active)
        std::signal(SIGXFSZ, previousHandler);
}

FileSizeLimit::~FileSizeLimit()
{
    if (!active)
        return;
    rlimit restored{};
    ::getrlimit(RLIMIT_FSIZE, &restored);
    restored.rlim_cur = (rlim_t) previousSoftLimit;
    ::setrlimit(RLIMIT_FSIZE, &restored);
    std::signal(SIGXFSZ, previousHandler);
}
} // namespace testsupport
