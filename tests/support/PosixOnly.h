#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <iostream>
#include <optional>

// What tests of POSIX-only behaviour need, and why Windows has none of it. A test that rests wholly on
// one of these skips on Windows with the reason (KAVO_SKIP_ON_WINDOWS); a table leaves out the rows that
// need one, saying so.
namespace testsupport
{
#if JUCE_WINDOWS
constexpr bool onWindows = true;
#else
constexpr bool onWindows = false;
#endif

constexpr const char* noPermissionBitsOnWindows =
    "Windows has no POSIX permission bits: owner-only files rest on the access lists of the user's folders";
constexpr const char* noSpecialFilesOnWindows = "Windows has no FIFOs and no /dev/zero";
constexpr const char* noSymbolicLinksOnWindows =
    "Windows grants symbolic links to privileged users only, and Wine refuses them";
constexpr const char* noSignalsOnWindows = "Windows has no fork and no signals";
constexpr const char* noFileSizeLimitOnWindows = "Windows has no per-process file-size limit to fail a write";
constexpr const char* noShellOnWindows = "Windows has no POSIX shell or its tools";
constexpr const char* noStandinHttpsOnWindows =
    "the stand-in serves https through OpenSSL, which the Windows build has not; the https_round_trip test "
    "tries https under Wine";

// True, after saying why, when a case of a table needs what Windows lacks (`windowsLacks` not null):
// the caller leaves the case out there.
inline bool leaveOutOnWindows(const char* what, const char* windowsLacks)
{
    if (!onWindows || windowsLacks == nullptr)
        return false;
    std::cout << "note: case \"" << what << "\" left out: " << windowsLacks << "\n";
    return true;
}

// A file of `size` bytes, sparse where the file system allows (works everywhere).
inline bool makeFileOfSize(const juce::File& file, juce::int64 size)
{
    juce::FileOutputStream stream(file);
    return stream.openedOk() && stream.setPosition(size) && stream.truncate().wasOk();
}

// The permission bits of the entry itself (a link is not followed); empty on Windows or when nothing
// is there.
std::optional<unsigned> permissionBits(const juce::File& file);

// Whether the entry carries exactly these permission bits; always true on Windows, which has none.
::testing::AssertionResult hasPermissionBits(const juce::File& file, unsigned expected);

// Sets the entry's permission bits; false on Windows.
bool setPermissionBits(const juce::File& file, unsigned bits);

// Makes a FIFO; false on Windows.
bool makeFifo(const juce::File& file);

// Makes `link` a symbolic link to `target` (which need not exist); false on Windows.
bool makeSymbolicLink(const juce::File& target, const juce::File& link);
} // namespace testsupport

#define KAVO_SKIP_ON_WINDOWS(reason)                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        if (::testsupport::onWindows)                                                                        \
            GTEST_SKIP() << (reason);                                                                        \
    } while (false)
