/*
 * Makes the per-user temporary folder with mode 0700, then uses lstat to check that what stands
 * there is a folder owned by this user and not a link. Also writes files that only their owner can
 * read.
 */
#include "platform/PrivateTempFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
juce::File getPrivateTempFolder()
{
    const auto base = juce::File::getSpecialLocation(juce::File::tempDirectory);
    const auto folder = base.getChildFile("kavo-" + juce::String((int) ::getuid()));
    const auto path = folder.getFullPathName().toRawUTF8();

    // EEXIST is accepted, because a folder that already exists is checked below.
    if (::mkdir(path, 0700) != 0 && errno != EEXIST)
    {
        juce::Logger::writeToLog("ERROR: Cannot create private temporary folder: " +
                                 folder.getFullPathName());
        return {};
    }

    struct stat info
    {
    };
    if (::lstat(path, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
    {
        juce::Logger::writeToLog("ERROR: Refusing private temporary folder (link or foreign owner): " +
                                 folder.getFullPathName());
        return {};
    }

    // Only the permission bits are compared, and a folder of ours with other bits set is narrowed
    // to 0700.
    if ((info.st_mode & 0777) != 0700 && ::chmod(path, 0700) != 0)
        return {};

    return folder;
}

bool writeOwnerOnlyFile(const juce::File& file, const juce::String& content)
{
    const auto path = file.getFullPathName().toRawUTF8();
    // O_NOFOLLOW refuses a link at the path, and the mode 0600 applies only when the file is
    // created.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;

    // fchmod narrows an existing file that open truncated but left with its old mode.
    bool ok = ::fchmod(fd, 0600) == 0;
    const auto* data = content.toRawUTF8();
    auto remaining = content.getNumBytesAsUTF8();
    while (ok && remaining > 0)
    {
        const auto written = ::write(fd, data, remaining);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        data += written;
        remaining -= (size_t) written;
    }
    // close runs even after a failed write, and its own failure also counts.
    ok = (::close(fd) == 0) && ok;
    return ok;
}

bool makeOwnerOnly(const juce::File& file)
{
    return ::chmod(file.getFullPathName().toRawUTF8(), 0600) == 0;
}
} // namespace platform
