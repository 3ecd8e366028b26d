/*
 * Gives a replacement file the old file's permission bits and then renames it over the old one.
 * Also checks for a regular file with lstat, so a link is not followed.
 */
#include "platform/FileReplacement.h"

#include <cstdio>
#include <sys/stat.h>

namespace platform
{
bool replaceFileWith(const juce::File& target, const juce::File& replacement)
{
    const auto replacementPath = replacement.getFullPathName();
    struct stat replaced
    {
    }, written{};
    if (::stat(target.getFullPathName().toRawUTF8(), &replaced) == 0 && S_ISREG(replaced.st_mode) &&
        ::stat(replacementPath.toRawUTF8(), &written) == 0)
    {
        // Example: a 0644 target and a 0600 replacement with no group or other bits give 0600,
        // while a 0640 replacement takes 0644.
        auto mode = replaced.st_mode & 07777;
        if ((written.st_mode & 077) == 0)
            mode &= ~(mode_t) 077; // what was written owner-only stays owner-only
        // A failed chmod returns before the rename, so the target is left untouched.
        if (::chmod(replacementPath.toRawUTF8(), mode) != 0)
            return false;
    }

    return std::rename(replacementPath.toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}

bool isRegularFileNotLink(const juce::File& file)
{
    struct stat info
    {
    };
    const auto path = file.getFullPathName();
    return path.isNotEmpty() && ::lstat(path.toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode);
}
} // namespace platform
