#include "support/TempRoots.h"

#include <cstdlib>
#include <unistd.h>

namespace testsupport
{
TempRoots::TempRoots()
{
    const char* systemTemp = std::getenv("KAVO_TEST_TMP_BASE");
    juce::File base(systemTemp != nullptr ? juce::String(systemTemp) : juce::String("/tmp"));
    // mkdtemp picks and creates the folder in one step: test binaries run in parallel, and a name that
    // is merely unused at the time of the check can be taken by two of them at once.
    auto pattern = base.getChildFile("kavo-test-XXXXXX").getFullPathName().toStdString();
    if (::mkdtemp(pattern.data()) != nullptr)
        rootFolder = juce::File(juce::String(pattern));
    else
        rootFolder = base.getNonexistentChildFile("kavo-test-" + juce::String(::getpid()) + "-", "", false);
    rootFolder.createDirectory();

    programData().createDirectory();
    config().createDirectory();
    temp().createDirectory();
    rootFolder.getChildFile("home/.local/share").createDirectory();

    setVariable("KAVO_PROGRAMDATA", programData().getFullPathName());
    setVariable("HOME", home().getFullPathName());
    setVariable("XDG_CONFIG_HOME", config().getFullPathName());
    setVariable("XDG_DATA_HOME", rootFolder.getChildFile("home/.local/share").getFullPathName());
    setVariable("TMPDIR", temp().getFullPathName());
}

TempRoots::~TempRoots()
{
    for (const auto& [name, value] : saved)
    {
        if (value.first)
            ::setenv(name.c_str(), value.second.c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

    // Tests may leave read-only folders behind; make them writable so the root can go.
    juce::Array<juce::File> everything;
    rootFolder.findChildFiles(everything, juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles,
                              true);
    for (auto& file : everything)
        file.setReadOnly(false, false);
    rootFolder.setReadOnly(false, true);
    rootFolder.deleteRecursively();
}

void TempRoots::setVariable(const char* name, const juce::String& value)
{
    if (saved.find(name) == saved.end())
    {
        const char* previous = std::getenv(name);
        saved[name] = {previous != nullptr, previous != nullptr ? std::string(previous) : std::string()};
    }
    ::setenv(name, value.toRawUTF8(), 1);
}
} // namespace testsupport
