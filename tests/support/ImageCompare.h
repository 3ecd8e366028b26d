#pragma once

#include <juce_graphics/juce_graphics.h>

namespace testsupport
{
// True when both images have the same size and every pixel is the same.
bool identicalPixels(const juce::Image& a, const juce::Image& b);
} // namespace testsupport
