#include "presets/ParameterValue.h"

#include <cmath>
#include <limits>

namespace parametervalue
{
double toNumber(const juce::String& text)
{
    const double value = text.getDoubleValue();
    return std::isfinite(value) ? value : 0.0;
}

float toFloat(const juce::String& text)
{
    const double value = toNumber(text);
    return std::abs(value) <= (double) std::numeric_limits<float>::max() ? (float) value : 0.0f;
}
} // namespace parametervalue
