#pragma once

#include <array>
#include <map>

// The standard band frequencies and the reference curve every hearing loss is measured against.
class ReferenceData
{
public:
    static constexpr int numBands = 37;
    static constexpr int numSplinePieces = numBands - 1;

    static const std::array<double, numBands>& getStandardFrequencies();
    static const std::array<double, numBands>& getReferenceLevels();

    // The table as a map from frequency to level, built afresh on every call.
    static std::map<float, float> getStandardReferenceCurve();

    // Piece coefficients of the not-a-knot cubic spline through the 37 points: value at f is
    // ((c3*d + c2)*d + c1)*d + c0 with d = f - frequency[piece].
    struct SplineCoefficients
    {
        std::array<double, numSplinePieces> c3{}, c2{}, c1{}, c0{};
    };
    static const SplineCoefficients& getReferenceSpline();

    // Piece index for a frequency: bisection over the 37 frequencies, end pieces extrapolate.
    static int findSplinePiece(double frequency) noexcept;
    static double evaluateReferenceSpline(double frequency) noexcept;
};
