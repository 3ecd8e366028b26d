#include "hearing/FilterDiagnostics.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#if !JUCE_WINDOWS
#include <cstdlib>
#include <dlfcn.h>
#endif

namespace
{
// Without an application object JUCE installs no X error handlers, and Xlib would end the process at
// the first harmless X error. Registering a factory that creates nothing makes JUCE behave as in the app.
juce::JUCEApplicationBase* createNoApplication()
{
    return nullptr;
}

// GUI cases that run side by side each get an X display of their own from CTest's resource allocation,
// given as "id:d<display number>,slots:1", so no two of them share a screen or its focus.
void useAllocatedDisplay()
{
#if !JUCE_WINDOWS
    const auto allocation = juce::SystemStats::getEnvironmentVariable("CTEST_RESOURCE_GROUP_0_DISPLAY", {});
    const auto number =
        allocation.fromFirstOccurrenceOf("id:d", false, false).upToFirstOccurrenceOf(",", false, false);
    if (number.isNotEmpty() && number.containsOnly("0123456789"))
        ::setenv("DISPLAY", (":" + number).toRawUTF8(), 1);
#endif
}
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    useAllocatedDisplay();

    // JUCE loads the X libraries at run time and unloads them at shutdown. Keep them mapped: LSan would
    // report their one-time allocations from an unknown module that no suppression can name, and TSan
    // stops when a library named in its suppressions goes away.
#if !JUCE_WINDOWS
    for (const auto* library : {"libX11.so.6", "libXext.so.6", "libXinerama.so.1", "libXrandr.so.2",
                                "libXcursor.so.1", "libXrender.so.1"})
        ::dlopen(library, RTLD_NOW | RTLD_NODELETE);
#endif

    juce::JUCEApplicationBase::createInstance = &createNoApplication;
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    testsupport::SilentLogger silentLogger;
    if (juce::SystemStats::getEnvironmentVariable("KAVO_TEST_VERBOSE", {}).isEmpty())
    {
        juce::Logger::setCurrentLogger(&silentLogger);
        FilterDiagnostics::setEnabled(false); // the filter computation's listings on standard output
    }

    const int result = RUN_ALL_TESTS();

    juce::Logger::setCurrentLogger(nullptr);
    return result;
}
