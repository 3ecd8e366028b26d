#pragma once

#include <juce_core/juce_core.h>
#include <map>

namespace testsupport
{
// Points KAVO_PROGRAMDATA, HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and TMPDIR at fresh folders below one
// temporary root for its lifetime, then restores the environment and deletes the root.
class TempRoots
{
public:
    TempRoots();
    ~TempRoots();
    TempRoots(const TempRoots&) = delete;
    TempRoots& operator=(const TempRoots&) = delete;

    const juce::File& root() const noexcept { return rootFolder; }
    juce::File programData() const { return rootFolder.getChildFile("programdata"); }
    juce::File home() const { return rootFolder.getChildFile("home"); }
    juce::File config() const { return rootFolder.getChildFile("home/.config"); }
    juce::File temp() const { return rootFolder.getChildFile("tmp"); }
    // <programdata>/Corvane/shared
    juce::File shared() const { return programData().getChildFile("Corvane/shared"); }

private:
    void setVariable(const char* name, const juce::String& value);

    juce::File rootFolder;
    std::map<std::string, std::pair<bool, std::string>> saved;
};
} // namespace testsupport
