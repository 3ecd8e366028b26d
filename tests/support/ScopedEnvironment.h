#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace testsupport
{
// Sets an environment variable for its lifetime, then puts back the value it had (or removes it).
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* nameToSet, const juce::String& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name;
    bool hadValue = false;
    std::string saved;
};
} // namespace testsupport
