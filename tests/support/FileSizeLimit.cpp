#include "support/FileSizeLimit.h"

#include <csignal>

namespace testsupport
{
FileSizeLimit::FileSizeLimit(std::uint64_t maxBytes)
{
    if (::getrlimit(RLIMIT_FSIZE, &previous) != 0)
        return;

    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = (rlim_t) maxBytes;
    active = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    if (!active)
        std::signal(SIGXFSZ, previousHandler);
}

FileSizeLimit::~FileSizeLimit()
{
    if (!active)
        return;
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
}
} // namespace testsupport
