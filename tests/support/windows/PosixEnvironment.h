#pragma once

// Included ahead of every test source in Windows builds: the POSIX environment calls the tests use,
// on top of the C runtime's _putenv_s (which also updates the process environment that Windows APIs
// such as GetTempPath read).
#include <cstdlib>

inline int setenv(const char* name, const char* value, int overwrite)
{
    if (!overwrite && std::getenv(name) != nullptr)
        return 0;
    return ::_putenv_s(name, value) == 0 ? 0 : -1;
}

inline int unsetenv(const char* name)
{
    return ::_putenv_s(name, "") == 0 ? 0 : -1;
}
