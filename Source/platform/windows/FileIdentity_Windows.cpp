/*
 * Identifies a file on Windows by its volume serial number and 64-bit file index, and stamps it
 * with that identity plus size and last-write and change times. Everything is read through one
 * handle opened only to query, which closes itself when its ScopedHandle leaves scope. An empty
 * path, a failed open or a failed query gives no value.
 */
#include "platform/FileIdentity.h"

#include <memory>
#include <windows.h>

namespace platform
{
namespace
{
struct HandleCloser
{
    void operator()(HANDLE handle) const noexcept { ::CloseHandle(handle); }
};
using ScopedHandle = std::unique_ptr<void, HandleCloser>;

// Opens a file or folder only to ask about it. Backup semantics lets a folder be opened too; links
// are followed.
ScopedHandle openForQuery(const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return {};

    const auto handle =
        ::CreateFileW(path.toWideCharPointer(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    return ScopedHandle(handle);
}

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& info)
{
    // The two halves of the index join high above low: high 1 and low 2 give 0x100000002.
    return FileIdentity{(std::uint64_t) info.dwVolumeSerialNumber,
                        ((std::uint64_t) info.nFileIndexHigh << 32) | info.nFileIndexLow};
}
} // namespace

std::optional<FileIdentity> getFileIdentity(const juce::File& file)
{
    const auto handle = openForQuery(file);
    BY_HANDLE_FILE_INFORMATION info{};
    // The null check runs first, so no query is made on a handle that failed to open.
    if (handle == nullptr || ::GetFileInformationByHandle(handle.get(), &info) == 0)
        return std::nullopt;
    return identityOf(info);
}

std::optional<FileStamp> getFileStamp(const juce::File& file)
{
    const auto handle = openForQuery(file);
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO times{};
    if (handle == nullptr || ::GetFileInformationByHandle(handle.get(), &info) == 0 ||
        ::GetFileInformationByHandleEx(handle.get(), FileBasicInfo, &times, sizeof(times)) == 0)
        return std::nullopt;

    // File times count 100 ns steps from 1601.
    constexpr std::int64_t stepsFrom1601To1970 = 116444736000000000LL;
    // Turns Windows steps into nanoseconds since 1970: a time equal to the offset gives 0, and one
    // step later gives 100.
    auto nanoseconds = [](const LARGE_INTEGER& time) { return (time.QuadPart - stepsFrom1601To1970) * 100; };
    FileStamp stamp;
    stamp.identity = identityOf(info);
    // Joined from its halves like the index: high 1 and low 0 give 4294967296 bytes.
    stamp.size = (std::int64_t)(((std::uint64_t) info.nFileSizeHigh << 32) | info.nFileSizeLow);
    stamp.modifiedNs = nanoseconds(times.LastWriteTime);
    stamp.changedNs = nanoseconds(times.ChangeTime);
    return stamp;
}
} // namespace platform
