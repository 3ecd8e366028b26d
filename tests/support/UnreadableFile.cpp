/*
 * Makes a file unreadable for a scope by setting mode 000 and, when the thread holds capabilities
 * that bypass permissions, removing them from its effective set through raw capget and capset
 * calls. The destructor restores the saved effective set before setting mode 0644.
 */
#include "support/UnreadableFile.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport
{
namespace
{
// These are the two capabilities that let a process read or search regardless of mode bits.
constexpr unsigned int permissionBypass = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool getCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool setCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}
} // namespace

UnreadableFile::UnreadableFile(const juce::File& fileToLock) : file(fileToLock)
{
    ::chmod(file.getFullPathName().toRawUTF8(), 0);

    // Version 3 uses two data words for capabilities 0 to 63; both bypass bits are below 32, so
    // only data[0] changes.
    __user_cap_data_struct data[2]{};
    if (getCapabilities(data) && (data[0].effective & permissionBypass) != 0)
    {
        savedEffective = data[0].effective;
        data[0].effective &= ~permissionBypass;
        capabilitiesLowered = setCapabilities(data);
    }
}

UnreadableFile::~UnreadableFile()
{
    if (capabilitiesLowered)
    {
        __user_cap_data_struct data[2]{};
        if (getCapabilities(data))
        {
            data[0].effective = savedEffective;
            setCapabilities(data);
        }
    }
    ::chmod(file.getFullPathName().toRawUTF8(), 0644);
}

bool UnreadableFile::isEffective() const
{
    const int fd = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return true;
    ::close(fd);
    return false;
}
} // namespace testsupport
