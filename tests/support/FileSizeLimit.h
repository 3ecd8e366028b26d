#pragma once

#include <cstdint>

namespace testsupport
{
// Limits how large a file this process may write, for its lifetime: writes past the limit fail as on a
// full disk (the signal such a write raises is ignored meanwhile). Works for root too. Keep the scope
// short: it holds for every thread of the test binary. Windows has no such limit: there it is never
// active, and tests that need it skip.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(std::uint64_t maxBytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isActive() const noexcept { return active; }

private:
    std::uint64_t previousSoftLimit = 0;
    void (*previousHandler)(int) = nullptr;
    bool active = false;
};
} // namespace testsupport
