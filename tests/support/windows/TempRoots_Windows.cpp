/*
 * Gives each test binary its own folder under KAVO_TEST_TMP_BASE or the system temp folder and
 * points the program-data, profile, app-data and temp variables into it. On destruction it
 * restores those variables and deletes the folder. setVariable records each variable's value only
 * on its first call, so the destructor puts back what was there before the tests ran.
 */
#include "support/TempRoots.h"

#include <cstdlib>

namespace testsupport
{
TempRoots::TempRoots()
{
    const auto baseText = juce::SystemStats::getEnvironmentVariable("KAVO_TEST_TMP_BASE", {});
    const auto base = baseText.isNotEmpty() ? juce::File(baseText)
                                            : juce::File::getSpecialLocation(juce::File::tempDirectory);
    // CreateDirectory fails when the folder exists, so a name that another test binary takes at the
    // same moment is never shared: try another one.
    for (int attempt = 0; attempt < 100 && rootFolder == juce::File(); ++attempt)
    {
        const auto candidate =
            base.getChildFile("kavo-test-" + juce::String::toHexString(juce::Random().nextInt64()));
        if (!candidate.exists() && candidate.createDirectory().wasOk())
            rootFolder = candidate;
    }

    // These folders need rootFolder set; with all 100 attempts failed it stays an empty File.
    programData().createDirectory();
    config().createDirectory();
    temp().createDirectory();

    setVariable("KAVO_PROGRAMDATA", programData().getFullPathName());
    setVariable("USERPROFILE", home().getFullPathName());
    setVariable("APPDATA", config().getFullPathName());
    setVariable("TMP", temp().getFullPathName());
    setVariable("TEMP", temp().getFullPathName());
}

TempRoots::~TempRoots()
{
    // A variable that had no value before is set to an empty string, which _putenv_s treats as
    // removing it.
    for (const auto& [name, value] : saved)
        ::_putenv_s(name.c_str(), value.first ? value.second.c_str() : "");

    // Tests may leave files read-only, which would stop deleteRecursively, so every file and
    // folder is made writable first.
    juce::Array<juce::File> everything;
    rootFolder.findChildFiles(everything, juce::File::findFilesAndDirectories, true);
    for (auto& file : everything)
        file.setReadOnly(false, false);
    rootFolder.deleteRecursively();
}

void TempRoots::setVariable(const char* name, const juce::String& value)
{
    if (saved.find(name) == saved.end())
    {
        const char* previous = std::getenv(name);
        saved[name] = {previous != nullptr, previous != nullptr ? std::string(previous) : std::string()};
    }
    ::_putenv_s(name, value.toRawUTF8());
}
} // namespace testsupport
