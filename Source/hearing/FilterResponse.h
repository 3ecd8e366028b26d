#pragma once

#include <vector>

// A computed correction response (also known as KAVOFilterProcessor::FilterResponse): 37 points at the
// standard band frequencies when computed, empty lists otherwise. Entry i of every list belongs to
// frequencies[i]. A header of its own, so the holders of a response need nothing of the solver.
struct FilterResponse
{
    std::vector<float> frequencies;
    std::vector<float> leftMagnitudes;
    std::vector<float> rightMagnitudes;
    std::vector<float> leftWeightedCorrection;
    std::vector<float> rightWeightedCorrection;
};
