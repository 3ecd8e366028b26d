#include "BenchEnvironment.h"

#include "app/AppLogging.h"
#include "support/HearingProfileFiles.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace benchsupport
{
ProfileLibrary::ProfileLibrary(int numProfiles)
    : root(juce::File::getSpecialLocation(juce::File::tempDirectory)
               .getNonexistentChildFile("kavo-bench-", "", false))
{
    ::setenv("KAVO_PROGRAMDATA", root.getFullPathName().toRawUTF8(), 1);
    const auto shared = getSharedFolder();

    testsupport::writeLibraryProfile(shared, "Factory/Default/h_factory_09",
                                     testsupport::referenceRows(9.0, 7.0));
    testsupport::writeLibraryProfile(shared, "Factory/Default/h_factory_10",
                                     testsupport::referenceRows(18.0, 16.0));
    for (int i = 2; i < numProfiles; ++i)
    {
        const double loss = (double) (i % 26);
        testsupport::writeLibraryProfile(shared, "Server/account/Test " + juce::String(i),
                                         testsupport::referenceRows(loss, loss - 2.0));
    }
}

ProfileLibrary::~ProfileLibrary()
{
    root.deleteRecursively();
}

juce::File ProfileLibrary::getSharedFolder() const
{
    return root.getChildFile("Corvane/shared");
}

ScopedOutputToFile::ScopedOutputToFile(const juce::File& file)
{
    AppLogging::install();
    AppLogging::flush();
    std::cout.flush();
    std::fflush(nullptr);
    fileDescriptor =
        ::open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (fileDescriptor < 0)
        return;
    savedOutput = ::dup(STDOUT_FILENO);
    savedError = ::dup(STDERR_FILENO);
    ::dup2(fileDescriptor, STDOUT_FILENO);
    ::dup2(fileDescriptor, STDERR_FILENO);
}

ScopedOutputToFile::~ScopedOutputToFile()
{
    if (fileDescriptor < 0)
        return;
    AppLogging::flush();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    ::dup2(savedOutput, STDOUT_FILENO);
    ::dup2(savedError, STDERR_FILENO);
    ::close(savedOutput);
    ::close(savedError);
    ::close(fileDescriptor);
}

void ScopedOutputToFile::truncate()
{
    if (fileDescriptor >= 0)
        (void) ::ftruncate(fileDescriptor, 0);
}
} // namespace benchsupport
