/*
 * Records a variable's previous value, or the fact that it had none, before overwriting it; the
 * destructor restores the value or unsets the variable.
 */
#include "support/ScopedEnvironment.h"

#include <cstdlib>

namespace testsupport
{
ScopedEnvironment::ScopedEnvironment(const char* nameToSet, const juce::String& value) : name(nameToSet)
{
    const char* previous = std::getenv(name);
    hadValue = previous != nullptr;
    // The value is copied, because later setenv calls may reuse the memory that getenv returned.
    saved = hadValue ? previous : "";
    ::setenv(name, value.toRawUTF8(), 1);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (hadValue)
        ::setenv(name, saved.c_str(), 1);
    else
        ::unsetenv(name);
}
} // namespace testsupport
