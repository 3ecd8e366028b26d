#include "hearing/FilterDiagnostics.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#if !JUCE_WINDOWS
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace
{
// Without an application object JUCE installs no X error handlers, and Xlib would end the process at
// the first harmless X error. Registering a factory that creates nothing makes JUCE behave as in the app.
juce::JUCEApplicationBase* createNoApplication()
{
    return nullptr;
}

// Under the test command GUI cases run side by side, each on an X display of its own: the displays are
// the files of the folder KAVO_TEST_DISPLAY_POOL names (one per display number), and a test process
// takes the first one no other process holds a lock on. It keeps the lock until it ends. The test command
// runs no more processes at once than there are displays, so one is always free.
void useADisplayOfThePool()
{
#if !JUCE_WINDOWS
    const juce::File pool(juce::SystemStats::getEnvironmentVariable("KAVO_TEST_DISPLAY_POOL", {}));
    if (!pool.isDirectory())
        return;
    auto displays = pool.findChildFiles(juce::File::findFiles, false);
    displays.sort();
    for (int attempt = 0; attempt < 600; ++attempt)
    {
        for (const auto& display : displays)
        {
            const auto number = display.getFileName();
            if (!number.containsOnly("0123456789"))
                continue;
            const int descriptor = ::open(display.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
            if (descriptor < 0)
                continue;
            if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            {
                ::setenv("DISPLAY", (":" + number).toRawUTF8(), 1);
                return; // the descriptor, and so the lock, lives as long as the process
            }
            ::close(descriptor);
        }
        juce::Thread::sleep(100);
    }
#endif
}
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    useADisplayOfThePool();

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
