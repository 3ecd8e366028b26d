#pragma once

#include <functional>
#include <juce_audio_devices/juce_audio_devices.h>

namespace platform
{
// Opens the default audio devices on a device manager. Returns "" on success or the error text.
juce::String openDefaultAudioDevices(juce::AudioDeviceManager& deviceManager, int numInputChannels,
                                     int numOutputChannels);

// Replaces the device opening (tests run without a sound card); an empty function restores it.
using AudioDeviceOpener = std::function<juce::String(juce::AudioDeviceManager&, int, int)>;
void setAudioDeviceOpener(AudioDeviceOpener opener);
} // namespace platform
