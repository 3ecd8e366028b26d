/*
 * Opens the default audio devices through a replaceable opener kept in a mutex-guarded static.
 */
#include "platform/AudioDeviceSeam.h"

#include <mutex>

namespace platform
{
namespace
{
std::mutex openerLock;
AudioDeviceOpener& installedOpener()
{
    static AudioDeviceOpener opener;
    return opener;
}
} // namespace

juce::String openDefaultAudioDevices(juce::AudioDeviceManager& deviceManager, int numInputChannels,
                                     int numOutputChannels)
{
    AudioDeviceOpener opener;
    {
        // The opener is copied under the lock and called after it is released, so a slow open
        // never blocks setAudioDeviceOpener.
        const std::lock_guard<std::mutex> lock(openerLock);
        opener = installedOpener();
    }

    if (opener)
        return opener(deviceManager, numInputChannels, numOutputChannels);

    return deviceManager.initialiseWithDefaultDevices(numInputChannels, numOutputChannels);
}

void setAudioDeviceOpener(AudioDeviceOpener opener)
{
    const std::lock_guard<std::mutex> lock(openerLock);
    installedOpener() = std::move(opener);
}
} // namespace platform
