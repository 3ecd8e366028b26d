#pragma once

#include <functional>
#include <string>

// The filter computation prints diagnostic listings (one text per line) to standard output. Tests
// redirect them and benchmarks switch them off; both settings are process-wide.
namespace FilterDiagnostics
{
using Sink = std::function<void(const std::string& line)>;

// False skips the formatting as well as the output.
bool isEnabled() noexcept;
void setEnabled(bool enabled) noexcept;

// Replaces where lines go; an empty sink restores standard output (newline and flush per line).
// A sink runs under the diagnostics lock and must not print itself.
void setSink(Sink sink);

// Hands one line (without its newline) to the sink when enabled.
void printLine(const std::string& line);

// Sends the lines to a sink of its own (enabled) for its lifetime, then restores the previous state.
class ScopedSink
{
public:
    explicit ScopedSink(Sink sink);
    ~ScopedSink();

    ScopedSink(const ScopedSink&) = delete;
    ScopedSink& operator=(const ScopedSink&) = delete;

private:
    Sink previousSink;
    bool previousEnabled;
};
} // namespace FilterDiagnostics
