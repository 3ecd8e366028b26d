#include "support/UnreadableFile.h"

namespace testsupport
{
// Wine applies no access lists: the file stays readable, isEffective() says so, and the tests that need
// it leave that case out.
UnreadableFile::UnreadableFile(const juce::File& fileToLock) : file(fileToLock) {}

UnreadableFile::~UnreadableFile() = default;

bool UnreadableFile::isEffective() const
{
    return file.createInputStream() == nullptr;
}
} // namespace testsupport
