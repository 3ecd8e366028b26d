/*
 * Makes a folder unwritable for a scope by setting mode 0555. For root, which ignores mode bits,
 * it also sets the file-system immutable flag through FS_IOC_SETFLAGS. The destructor clears that
 * flag only if it was set, then sets mode 0755.
 */
#include "support/UnwritableFolder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport
{
namespace
{
bool setImmutable(const juce::File& folder, bool immutable)
{
    const int fd = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;

    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok)
    {
        // Only the immutable bit changes; every other flag that was read back is kept.
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}
} // namespace

UnwritableFolder::UnwritableFolder(const juce::File& folderToLock) : folder(folderToLock)
{
    ::chmod(folder.getFullPathName().toRawUTF8(), 0555);
    if (::geteuid() == 0)
        madeImmutable = setImmutable(folder, true);
}

UnwritableFolder::~UnwritableFolder()
{
    if (madeImmutable)
        setImmutable(folder, false);
    ::chmod(folder.getFullPathName().toRawUTF8(), 0755);
}

bool UnwritableFolder::isEffective() const
{
    // Creating a file is the test: if it succeeds, the probe is removed and the folder counts as
    // writable.
    const auto probe = folder.getChildFile(".write-probe");
    if (probe.create().wasOk())
    {
        probe.deleteFile();
        return false;
    }
    return true;
}
} // namespace testsupport
