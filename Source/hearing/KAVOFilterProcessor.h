#pragma once

#include <vector>

// The correction-filter processor. The response record is shared by the whole system.
class KAVOFilterProcessor
{
public:
    // A computed correction response: 37 points at the standard band frequencies when computed,
    // empty lists otherwise. Entry i of every list belongs to frequencies[i].
    struct FilterResponse
    {
        std::vector<float> frequencies;
        std::vector<float> leftMagnitudes;
        std::vector<float> rightMagnitudes;
        std::vector<float> leftWeightedCorrection;
        std::vector<float> rightWeightedCorrection;
    };
};
