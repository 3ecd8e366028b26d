#include "platform/FileReplacement.h"

#include <windows.h>

namespace platform
{
bool replaceFileWith(const juce::File& target, const juce::File& replacement)
{
    // A new file takes its folder's access list, as the replaced one did; nothing else carries over.
    return ::MoveFileExW(replacement.getFullPathName().toWideCharPointer(),
                         target.getFullPathName().toWideCharPointer(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool isRegularFileNotLink(const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return false;
    const auto attributes = ::GetFileAttributesW(path.toWideCharPointer());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) ==
               0;
}
} // namespace platform
