#include "platform/FileIdentity.h"

#include <windows.h>

namespace platform
{
std::optional<FileIdentity> getFileIdentity(const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return std::nullopt;

    // Backup semantics lets a folder be opened too; links are followed.
    const auto handle =
        ::CreateFileW(path.toWideCharPointer(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;

    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    if (!ok)
        return std::nullopt;
    return FileIdentity{(std::uint64_t) info.dwVolumeSerialNumber,
                        ((std::uint64_t) info.nFileIndexHigh << 32) | info.nFileIndexLow};
}

std::optional<FileStamp> getFileStamp(const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return std::nullopt;

    const auto handle =
        ::CreateFileW(path.toWideCharPointer(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;

    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO times{};
    const bool ok = ::GetFileInformationByHandle(handle, &info) != 0 &&
                    ::GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof(times)) != 0;
    ::CloseHandle(handle);
    if (!ok)
        return std::nullopt;

    // File times count 100 ns steps from 1601.
    constexpr std::int64_t stepsFrom1601To1970 = 116444736000000000LL;
    auto nanoseconds = [](const LARGE_INTEGER& time) { return (time.QuadPart - stepsFrom1601To1970) * 100; };
    FileStamp stamp;
    stamp.identity = FileIdentity{(std::uint64_t) info.dwVolumeSerialNumber,
                                  ((std::uint64_t) info.nFileIndexHigh << 32) | info.nFileIndexLow};
    stamp.size = (std::int64_t)(((std::uint64_t) info.nFileSizeHigh << 32) | info.nFileSizeLow);
    stamp.modifiedNs = nanoseconds(times.LastWriteTime);
    stamp.changedNs = nanoseconds(times.ChangeTime);
    return stamp;
}
} // namespace platform
