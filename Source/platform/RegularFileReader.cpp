#include "platform/RegularFileReader.h"
#include "platform/StatStamp.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Closes the descriptor on every path.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Opens without blocking (opening a FIFO for reading would wait for a writer) and checks the kind
// and size of what was opened, so a file swapped after a check is still caught.
FileReadResult openChecked(const juce::File& file, juce::int64 maxBytes, Descriptor& descriptor,
                           juce::int64& size)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return failure(FileReadResult::Status::missing, "does not exist");

    // A device is never opened (opening some has effects of its own); what is opened is checked again.
    struct stat before
    {
    };
    if (::stat(path.toRawUTF8(), &before) == 0 && !S_ISREG(before.st_mode) && !S_ISDIR(before.st_mode))
        return failure(FileReadResult::Status::notRegular, "is not a regular file");

    descriptor.fd = ::open(path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor.fd < 0)
    {
        if (errno == ENOENT || errno == ENOTDIR)
            return failure(FileReadResult::Status::missing, "does not exist");
        return failure(FileReadResult::Status::unreadable,
                       juce::String("cannot be opened: ") + juce::String(std::strerror(errno)));
    }

    struct stat info
    {
    };
    if (::fstat(descriptor.fd, &info) != 0)
        return failure(FileReadResult::Status::unreadable,
                       juce::String("cannot be examined: ") + juce::String(std::strerror(errno)));
    if (S_ISDIR(info.st_mode))
        return failure(FileReadResult::Status::missing, "is a folder");
    if (!S_ISREG(info.st_mode))
        return failure(FileReadResult::Status::notRegular, "is not a regular file");
    if ((juce::int64) info.st_size > maxBytes)
        return failure(FileReadResult::Status::tooLarge, tooLargeReason(maxBytes));

    size = (juce::int64) info.st_size;
    FileReadResult result;
    result.status = FileReadResult::Status::ok;
    result.stamp = stampOfStatus(info);
    return result;
}
} // namespace

FileReadResult checkRegularFile(const juce::File& file, juce::int64 maxBytes)
{
    Descriptor descriptor;
    juce::int64 size = 0;
    return openChecked(file, maxBytes, descriptor, size);
}

FileReadResult readRegularFile(const juce::File& file, juce::int64 maxBytes)
{
    Descriptor descriptor;
    juce::int64 size = 0;
    auto result = openChecked(file, maxBytes, descriptor, size);
    if (!result.succeeded())
        return result;

    // The file may change while it is read: room for its size and one byte more, grown by doubling,
    // and never more than one byte past the limit.
    const auto limit = maxBytes + 1;
    auto capacity = juce::jlimit((juce::int64) 1, limit, size + 1);
    juce::int64 used = 0;
    result.data.setSize((size_t) capacity);
    for (;;)
    {
        if (used == capacity)
        {
            if (capacity == limit)
                return failure(FileReadResult::Status::tooLarge, tooLargeReason(maxBytes));
            capacity = juce::jmin(limit, capacity * 2);
            result.data.setSize((size_t) capacity);
        }

        const auto got = ::read(descriptor.fd, static_cast<char*>(result.data.getData()) + used,
                                (size_t) (capacity - used));
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return failure(FileReadResult::Status::unreadable,
                           juce::String("cannot be read: ") + juce::String(std::strerror(errno)));
        }
        if (got == 0)
            break;
        used += got;
    }

    result.data.setSize((size_t) used);
    return result;
}

bool isRegularFile(const juce::File& file)
{
    struct stat info
    {
    };
    const auto path = file.getFullPathName();
    return path.isNotEmpty() && ::stat(path.toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode);
}
} // namespace platform
