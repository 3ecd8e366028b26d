#include "platform/FileReplacement.h"

#include <windows.h>

namespace platform
{
bool replaceFileWith(const juce::File& target, const juce::File& replacement)
{
    // A new file takes its folder's access list, as the replaced one did; nothing else carries over.
    // While someone holds the target open (the plug-in reading it, a virus scanner, another save moving
    // its file over it at the same moment) Windows refuses the move: try again for a short while.
    const auto from = replacement.getFullPathName();
    const auto to = target.getFullPathName();
    const auto deadline = juce::Time::getMillisecondCounter() + 2000;
    for (;;)
    {
        if (::MoveFileExW(from.toWideCharPointer(), to.toWideCharPointer(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;

        const auto error = ::GetLastError();
        const bool busy =
            error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
        if (!busy || juce::Time::getMillisecondCounter() >= deadline)
            return false;
        ::Sleep(5);
    }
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
