#include "platform/SiblingTemporaryFile.h"

#include "platform/ThreadRandom.h"

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace platform
{
namespace
{
std::atomic<juce::uint32> nameCounter{0};
}

SiblingTemporaryFile::SiblingTemporaryFile(const juce::File& targetFile) : target(targetFile)
{
    const auto folder = target.getParentDirectory();
    for (;;)
    {
        const auto name = "." + target.getFileNameWithoutExtension() + ".tmp-" +
                          juce::String((int) ::getpid()) + "-" + juce::String(++nameCounter) + "-" +
                          juce::String::toHexString(threadRandom().nextInt()) + target.getFileExtension();
        temporary = folder.getChildFile(name);
        if (!temporary.exists())
            break;
    }
}

SiblingTemporaryFile::~SiblingTemporaryFile()
{
    if (temporary.existsAsFile())
        temporary.deleteFile();
}

bool SiblingTemporaryFile::replaceTarget()
{
    if (!temporary.existsAsFile())
        return false;
    return std::rename(temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}
} // namespace platform
