#include "support/UnwritableFolder.h"

namespace testsupport
{
// Windows keeps folders writable whatever their read-only attribute says, and Wine applies no access
// lists: the folder stays writable, isEffective() says so, and the tests that need it skip.
UnwritableFolder::UnwritableFolder(const juce::File& folderToLock) : folder(folderToLock) {}

UnwritableFolder::~UnwritableFolder() = default;

bool UnwritableFolder::isEffective() const
{
    const auto probe = folder.getChildFile(".write-probe");
    if (probe.create().wasOk())
    {
        probe.deleteFile();
        return false;
    }
    return true;
}
} // namespace testsupport
