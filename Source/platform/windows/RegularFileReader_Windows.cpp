/*
 * Reads a disk file whole into memory, up to a byte limit, and reports whether it is missing,
 * unreadable, not a regular file or too large. openChecked makes the shared checks and leaves its
 * handle open in the caller's Handle, which closes it on return. checkRegularFile stops after
 * those checks, while readRegularFile reads on through the same handle. The read does not trust
 * the size it measured, so a file that has grown past the limit since the check is still refused.
 */
#include "platform/RegularFileReader.h"

#include <windows.h>

namespace platform
{
namespace
{
FileReadResult failure(FileReadResult::Status status, const juce::String& reason)
{
    FileReadResult result;
    result.status = status;
    result.reason = reason;
    return result;
}

juce::String tooLargeReason(juce::int64 maxBytes)
{
    return "larger than " + juce::String(maxBytes) + " bytes";
}

juce::String systemError(const juce::String& what)
{
    return what + ": error " + juce::String((int) ::GetLastError());
}

struct Handle
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    ~Handle()
    {
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
    }
};

// Only a disk file is read: a named pipe or a device would block or never end.
FileReadResult openChecked(const juce::File& file, juce::int64 maxBytes, Handle& opened, juce::int64& size)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty() || !file.exists())
        return failure(FileReadResult::Status::missing, "does not exist");
    if (file.isDirectory())
        return failure(FileReadResult::Status::missing, "is a folder");

    opened.handle = ::CreateFileW(path.toWideCharPointer(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened.handle == INVALID_HANDLE_VALUE)
        return failure(FileReadResult::Status::unreadable, systemError("cannot be opened"));
    // A pipe or device opened this way is refused here, before any read could block.
    if (::GetFileType(opened.handle) != FILE_TYPE_DISK)
        return failure(FileReadResult::Status::notRegular, "is not a regular file");

    LARGE_INTEGER fileSize{};
    if (!::GetFileSizeEx(opened.handle, &fileSize))
        return failure(FileReadResult::Status::unreadable, systemError("cannot be examined"));
    size = (juce::int64) fileSize.QuadPart;
    if (size > maxBytes)
        return failure(FileReadResult::Status::tooLarge, tooLargeReason(maxBytes));

    FileReadResult result;
    result.status = FileReadResult::Status::ok;
    return result;
}
} // namespace

FileReadResult checkRegularFile(const juce::File& file, juce::int64 maxBytes)
{
    Handle opened;
    juce::int64 size = 0;
    return openChecked(file, maxBytes, opened, size);
}

FileReadResult readRegularFile(const juce::File& file, juce::int64 maxBytes)
{
    Handle opened;
    juce::int64 size = 0;
    auto result = openChecked(file, maxBytes, opened, size);
    if (!result.succeeded())
        return result;

    // One byte beyond maxBytes is room enough to prove a file too large.
    const auto limit = maxBytes + 1;
    // Starting at the measured size plus one lets an unchanged file end with a zero-byte read
    // inside the buffer. For example, a 10-byte file gets 11 bytes of room: 10 are read, then a
    // read of 0 ends the loop. An empty file starts with 1 byte of room.
    auto capacity = juce::jlimit((juce::int64) 1, limit, size + 1);
    juce::int64 used = 0;
    result.data.setSize((size_t) capacity);
    for (;;)
    {
        if (used == capacity)
        {
            // The buffer is full at maxBytes + 1, so the file holds more than allowed. With a
            // limit of 100 and a measured size of 10 that has since grown, the room goes 11, 22,
            // 44, 88, 101 and then stops here.
            if (capacity == limit)
                return failure(FileReadResult::Status::tooLarge, tooLargeReason(maxBytes));
            capacity = juce::jmin(limit, capacity * 2);
            result.data.setSize((size_t) capacity);
        }

        // ReadFile takes a 32-bit count, so each call asks for at most 1 GiB.
        const auto wanted = (DWORD) juce::jmin((juce::int64) 0x40000000, capacity - used);
        DWORD got = 0;
        if (!::ReadFile(opened.handle, static_cast<char*>(result.data.getData()) + used, wanted, &got,
                        nullptr))
            return failure(FileReadResult::Status::unreadable, systemError("cannot be read"));
        if (got == 0)
            break;
        used += got;
    }

    // Trims the buffer back to the bytes actually read.
    result.data.setSize((size_t) used);
    return result;
}

bool isRegularFile(const juce::File& file)
{
    // Folders hold no pipes or devices on Windows: what is not a folder is a file.
    return file.existsAsFile();
}
} // namespace platform
