#pragma once

#include "hearing/HearingProfileData.h"
#include "presets/PresetParameters.h"

#include <juce_core/juce_core.h>

namespace benchsupport
{
// A temporary common data folder (KAVO_PROGRAMDATA) whose shared profile library holds a given number of
// profiles: the factory profiles 09 and 10 that the selection looks for, the rest downloaded tests with
// losses spread over all four limiter categories. Removed again at the end.
class ProfileLibrary
{
public:
    explicit ProfileLibrary(int numProfiles);
    ~ProfileLibrary();

    ProfileLibrary(const ProfileLibrary&) = delete;
    ProfileLibrary& operator=(const ProfileLibrary&) = delete;

    juce::File getSharedFolder() const;
    juce::File getLogFile() const { return root.getChildFile("output.log"); }

private:
    juce::File root;
};

// Writes the log and the filter diagnostics as the app does (its logging installed) into a file for its
// lifetime, as a started app's output goes to a file, and restores standard output and standard error at
// the end, so the benchmark's own report stays readable. Everything written meanwhile reaches the file
// before the streams return.
class ScopedOutputToFile
{
public:
    explicit ScopedOutputToFile(const juce::File& file);
    ~ScopedOutputToFile();

    ScopedOutputToFile(const ScopedOutputToFile&) = delete;
    ScopedOutputToFile& operator=(const ScopedOutputToFile&) = delete;

    // Empties the file (call between iterations, timing paused, so it does not grow without end).
    void truncate();

private:
    int fileDescriptor = -1;
    int savedOutput = -1;
    int savedError = -1;
};

// An analysed profile record at the 37 standard frequencies: the reference levels raised by the
// offsets, as a profile file's right and left columns.
HearingProfileData referenceProfile(const juce::String& profileId, double rightOffset, double leftOffset);

// A preset's filter settings: global values, the htb band arrays in whole-list form, the rest defaults.
PresetParameters filterPresetParameters();

// A logger that drops every line, so a benchmark measures the work and not the log output.
class DroppingLogger : public juce::Logger
{
    void logMessage(const juce::String&) override {}
};
} // namespace benchsupport
