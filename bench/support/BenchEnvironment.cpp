/*
 * Sets up what a benchmark needs on disk and in the process: a temporary data folder filled with
 * profile CSV files, a scope that sends standard output and error into a file, and in-memory
 * profile and preset values. ProfileLibrary picks a fresh folder under the temp directory and
 * exports it through an environment variable, so code that reads that variable finds the library.
 * It writes every profile through writeProfile and deletes the whole tree when destroyed.
 * ScopedOutputToFile flushes every stream both before it swaps descriptors and before it restores
 * them, so buffered text never ends up on the wrong side. referenceProfile builds the same levels
 * as writeProfile, but as a record instead of a file.
 */
#include "BenchEnvironment.h"

#include "account/HearingTestProfile.h"
#include "app/AppLogging.h"
#include "hearing/ReferenceData.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace benchsupport
{
namespace
{
// A profile file as the app writes a downloaded test: the 37 standard frequencies, levels with six
// significant digits.
void writeProfile(const juce::File& sharedFolder, const juce::String& profileId, double rightLoss,
                  double leftLoss)
{
    // Frequencies and levels are indexed together, so levels must hold at least as many entries as
    // frequencies.
    const auto& frequencies = ReferenceData::getStandardFrequencies();
    const auto& levels = ReferenceData::getReferenceLevels();
    juce::String rows;
    // Each row is frequency, right level, left level; a reference level of 10 with rightLoss 9.25
    // is written as 19.25.
    for (size_t i = 0; i < frequencies.size(); ++i)
        rows << hearingtests::formatNumber(frequencies[i]) << ','
             << hearingtests::formatNumber(levels[i] + rightLoss) << ','
             << hearingtests::formatNumber(levels[i] + leftLoss) << '\n';

    // The id may contain slashes, so "Factory/Default/h_factory_09" becomes
    // lib/profile/Factory/Default/h_factory_09.csv inside nested folders.
    const auto file = sharedFolder.getChildFile("lib/profile/" + profileId + ".csv");
    // The nested folders must exist before the file text is written into them.
    file.getParentDirectory().createDirectory();
    // Written as 8-bit text with no byte-order mark, and the line endings are left as built.
    file.replaceWithText(hearingtests::profileCsvText(rows), false, false, nullptr);
}
} // namespace

// getNonexistentChildFile only picks an unused name; the folder is created later by writeProfile.
// The last setenv argument replaces any value already set.
ProfileLibrary::ProfileLibrary(int numProfiles)
    : root(juce::File::getSpecialLocation(juce::File::tempDirectory)
               .getNonexistentChildFile("kavo-bench-", "", false))
{
    ::setenv("KAVO_PROGRAMDATA", root.getFullPathName().toRawUTF8(), 1);
    // The shared folder is derived from root, so it is only valid after root is initialised.
    const auto shared = getSharedFolder();

    // The two factory profiles count toward numProfiles, which is why the loop starts at 2; a
    // count below 2 still writes both.
    writeProfile(shared, "Factory/Default/h_factory_09", 9.25, 7.5);
    writeProfile(shared, "Factory/Default/h_factory_10", 18.25, 16.5);
    for (int i = 2; i < numProfiles; ++i)
    {
        // Losses cycle in steps of 1 from 0.25 to 25.25; i = 27 gives 1.25 on the right and -1.25
        // on the left.
        const double loss = (double) (i % 26) + 0.25;
        writeProfile(shared, "Server/account/Test " + juce::String(i), loss, loss - 2.5);
    }
}

ProfileLibrary::~ProfileLibrary()
{
    // Removes every profile written and the log file, since both live under root.
    root.deleteRecursively();
}

juce::File ProfileLibrary::getSharedFolder() const
{
    return root.getChildFile("Corvane/shared");
}

ScopedOutputToFile::ScopedOutputToFile(const juce::File& file)
{
    // Logging is installed and flushed before the swap, so text buffered earlier still reaches the
    // real standard output.
    AppLogging::install();
    AppLogging::flush();
    std::cout.flush();
    std::fflush(nullptr);
    // O_APPEND makes each write go to the current end, so after truncate() the next line starts at
    // offset zero. O_CLOEXEC keeps child processes from inheriting the descriptor.
    fileDescriptor =
        ::open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    // If the open fails, nothing is redirected and the destructor does nothing, so output stays
    // where it was.
    if (fileDescriptor < 0)
        return;
    // The duplicates keep the original streams open so the destructor can put them back.
    savedOutput = ::dup(STDOUT_FILENO);
    savedError = ::dup(STDERR_FILENO);
    ::dup2(fileDescriptor, STDOUT_FILENO);
    ::dup2(fileDescriptor, STDERR_FILENO);
}

ScopedOutputToFile::~ScopedOutputToFile()
{
    // Matches the constructor's early return: without a file there is nothing to restore.
    if (fileDescriptor < 0)
        return;
    // Everything still buffered is flushed into the file before the original descriptors return.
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
    // Does nothing if the file never opened.
    if (fileDescriptor >= 0)
        (void) ::ftruncate(fileDescriptor, 0);
}
HearingProfileData referenceProfile(const juce::String& profileId, double rightOffset, double leftOffset)
{
    HearingProfileData profile;
    profile.name = profileId.fromLastOccurrenceOf("/", false, false);
    profile.profilePath = profileId;
    profile.limiterCategory = 2;
    const auto& frequencies = ReferenceData::getStandardFrequencies();
    const auto& levels = ReferenceData::getReferenceLevels();
    for (size_t i = 0; i < frequencies.size(); ++i)
    {
        profile.freqReducedClean.add((float) frequencies[i]);
        profile.rightResultsClean.add((float) (levels[i] + rightOffset));
        profile.leftResultsClean.add((float) (levels[i] + leftOffset));
    }
    return profile;
}

PresetParameters filterPresetParameters()
{
    return {{"glob_corr_up", "0.8"},
            {"glob_corr_down", "0.2"},
            {"max_corr_db", "18"},
            {"ht_blend", "0.4"},
            {"stereo_mode", "MS"},
            {"num_band", "1,3,1,1,1,1,1,1"},
            {"cv_band_freq_htb", "500,4000,12000"},
            {"band_param_htb", "0.2,0.6,0.9"}};
}
} // namespace benchsupport
