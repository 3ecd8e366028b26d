/*
 * Derives per-frequency correction ratios for a filter data point.
 */
#include "hearing/FilterDataPoint.h"

void FilterDataPoint::computeCorrectionRatios() noexcept
{
    for (size_t i = 0; i < (size_t) numKeyFrequencies; ++i)
    {
        // A zero loss yields a ratio of 0 instead of dividing.
        leftRatio[i] = leftLoss[i] == 0.0f ? 0.0f : leftWeightedCorrection[i] / leftLoss[i];
        rightRatio[i] = rightLoss[i] == 0.0f ? 0.0f : rightWeightedCorrection[i] / rightLoss[i];
    }
}
