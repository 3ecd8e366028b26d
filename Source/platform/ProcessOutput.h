#pragma once

#include <cstddef>

namespace platform
{
// The two text streams the program writes: its log, which goes where the framework's logger writes when
// none is installed (standard error on POSIX, the debugger output on Windows), and standard output,
// which carries the filter computation's diagnostics.
enum class OutputStream
{
    log,
    standardOutput,
};

// Writes the bytes whole (retrying interrupted and partial writes). Safe to call from a fatal-signal
// handler on POSIX.
void writeToOutput(OutputStream stream, const char* data, std::size_t size) noexcept;

// Makes the hook run when the process is being ended by a fatal signal (abort, a segmentation fault, a
// bus error, a floating-point or illegal-instruction fault, a termination request); the signal then takes
// its usual course (the handler installed before, else the default action). The hook must be safe to run
// in a signal handler; it may run once for each kind of signal. A later call replaces the hook; nullptr
// leaves only the usual course.
void setFatalSignalHook(void (*hook)() noexcept);
} // namespace platform
