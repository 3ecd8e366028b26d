#pragma once

#include <juce_core/juce_core.h>
#include <vector>

namespace testsupport
{
// One data row of a hearing-profile CSV file.
struct ProfileRow
{
    double frequency;
    double right;
    double left;
};

inline const juce::String profileCsvHeader = "freqReducedClean,rightResultsClean,leftResultsClean";

// The 37 standard frequencies with both ears at the reference level plus the offsets (dB).
std::vector<ProfileRow> referenceRows(double rightOffset = 0.0, double leftOffset = 0.0);

// The file text: the header line, then one "frequency,right,left" line per row, CR LF line ends.
juce::String makeProfileCsv(const std::vector<ProfileRow>& rows,
                            const juce::String& header = profileCsvHeader);

// A profile id as the library scan gives it: the path below the library with the system's separators
// (backslashes on Windows, e.g. "Factory\\Default\\h_factory_10"). Pass it with "/".
inline juce::String profileId(const juce::String& slashSeparated)
{
    return slashSeparated.replaceCharacter('/', juce::File::getSeparatorChar());
}

// Writes the text to <folder>/<relativePath> (folders created) and returns the file.
juce::File writeTextFile(const juce::File& folder, const juce::String& relativePath,
                         const juce::String& text);

// Writes a profile into the shared data folder's library: <shared>/lib/profile/<profileId>.csv, where
// the id uses "/" (e.g. "Server/account/Test1"). A non-zero time (ms since 1970) becomes the file's
// modification time.
juce::File writeLibraryProfile(const juce::File& sharedFolder, const juce::String& profileId,
                               const std::vector<ProfileRow>& rows, juce::int64 modificationTimeMs = 0);

// The four factory limiter presets the drive calculation reads ("<folder>/<n>_Zeros_SizeIn"), with
// their factory drives 2.29111, 5.2750072, 7.3241653 and 8.231933 dB.
void addDriveLimiterPresets();

// Empties the preset store, the hearing-profile list and the five profile-selection properties, and
// sets the profile mode to 0, on construction and again on destruction.
class ScopedProfileStateReset
{
public:
    ScopedProfileStateReset();
    ~ScopedProfileStateReset();
    ScopedProfileStateReset(const ScopedProfileStateReset&) = delete;
    ScopedProfileStateReset& operator=(const ScopedProfileStateReset&) = delete;

    static void reset();
};
} // namespace testsupport
