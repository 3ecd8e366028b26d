/*
 * Thin wrappers over POSIX calls for tests of permissions, FIFOs and symbolic links; each reports
 * failure as false or an empty value instead of throwing.
 */
#include "support/PosixOnly.h"

#include <ios>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport
{
std::optional<unsigned> permissionBits(const juce::File& file)
{
    struct stat info
    {
    };
    // Uses lstat, so a symbolic link's own mode is read rather than its target's.
    if (::lstat(file.getFullPathName().toRawUTF8(), &info) != 0)
        return std::nullopt;
    // Keeps the permission, setuid, setgid and sticky bits, and drops the file-type bits.
    return (unsigned) (info.st_mode & 07777);
}

::testing::AssertionResult hasPermissionBits(const juce::File& file, unsigned expected)
{
    const auto bits = permissionBits(file);
    if (bits == expected)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << file.getFullPathName() << " has mode ";
    // Both modes print in octal, as in "<path> has mode 644, expected 600".
    if (bits)
        failure << std::oct << *bits;
    else
        failure << "(none)";
    return failure << ", expected " << std::oct << expected;
}

bool setPermissionBits(const juce::File& file, unsigned bits)
{
    return ::chmod(file.getFullPathName().toRawUTF8(), (mode_t) bits) == 0;
}

bool makeFifo(const juce::File& file)
{
    return ::mkfifo(file.getFullPathName().toRawUTF8(), 0644) == 0;
}

bool makeSymbolicLink(const juce::File& target, const juce::File& link)
{
    return ::symlink(target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0;
}
} // namespace testsupport
