/*
 * Windows forms of the POSIX-only helpers: no permission bits, FIFOs or symbolic links are made,
 * permission checks always pass, and each setter reports failure.
 */
#include "support/PosixOnly.h"

namespace testsupport
{
std::optional<unsigned> permissionBits(const juce::File&)
{
    return std::nullopt;
}

::testing::AssertionResult hasPermissionBits(const juce::File&, unsigned)
{
    return ::testing::AssertionSuccess();
}

bool setPermissionBits(const juce::File&, unsigned)
{
    return false;
}

bool makeFifo(const juce::File&)
{
    return false;
}

bool makeSymbolicLink(const juce::File&, const juce::File&)
{
    return false;
}
} // namespace testsupport
