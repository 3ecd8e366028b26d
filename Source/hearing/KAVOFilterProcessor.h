#pragma once

#include "hearing/FilterResponse.h"
#include "hearing/KAVOFilterSolver.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

// Wraps the correction filter solver: lays a computation's inputs out in the solver's parameter order,
// runs it and turns its output into a FilterResponse at the 37 standard band frequencies. One processor
// per computation, as a local object; it keeps a copy of its inputs and of the last response.
class KAVOFilterProcessor
{
public:
    using FilterResponse = ::FilterResponse;

    // A profile as rows of {frequency, first level, second level}.
    using ProfilePoints = std::vector<std::vector<double>>;
    using NumBandArray = KAVOFilterSolver::NumBandArray;
    using CrossoverArray = KAVOFilterSolver::CrossoverArray;
    using BandParameterArray = KAVOFilterSolver::BandParameterArray;

    // Band groups in their fixed order.
    enum BandGroup
    {
        ref,
        htb,
        ms_m,
        ms_s,
        lr_p,
        lr_l,
        lr_r,
        cr,
        numBandGroups
    };

    KAVOFilterProcessor();
    ~KAVOFilterProcessor();

    // Band arrays passed as null are absent and take the defaults: num_band all 0, ref crossovers
    // 100, 500, 1000, 5000, 10000 Hz, ref band parameters all 0.5, every other group the ref arrays.
    // Stereo mode 0 "MS", 1 "LRC", anything else "LRS"; hearing-test mode exactly "D" gives D, else S.
    FilterResponse
    generateFilterResponse(const ProfilePoints& profile1Points, const ProfilePoints& profile2Points,
                           double globCorrUp, double globCorrDown, double maxCorrDb, double globLrMono,
                           double maxStereoCorr, int stereoModeIndex, double htBlend,
                           const juce::String& hearingTestMode, const NumBandArray* numBand,
                           const CrossoverArray* cvBandFreqRef, const CrossoverArray* cvBandFreqHtb,
                           const CrossoverArray* cvBandFreqMsM, const CrossoverArray* cvBandFreqMsS,
                           const CrossoverArray* cvBandFreqLrP, const CrossoverArray* cvBandFreqLrL,
                           const CrossoverArray* cvBandFreqLrR, const CrossoverArray* cvBandFreqCr,
                           const BandParameterArray* bandParamRef, const BandParameterArray* bandParamHtb,
                           const BandParameterArray* bandParamMsM, const BandParameterArray* bandParamMsS,
                           const BandParameterArray* bandParamLrP, const BandParameterArray* bandParamLrL,
                           const BandParameterArray* bandParamLrR, const BandParameterArray* bandParamCr,
                           const juce::String& profileLocation1, const juce::String& subProfile1,
                           const juce::String& profileLocation2, const juce::String& subProfile2);

    // Zeroes the array, then copies the first 37 rows; a row with fewer than three values stays zero.
    static void fillProfileArray(const ProfilePoints& rows, KAVOFilterSolver::ProfileArray& profileArray);
    static void setDefaultCrossoverFrequencies(CrossoverArray& crossovers);
    static void setDefaultBandParameters(BandParameterArray& bandParameters);
    // Zero-fills the buffer and copies at most length - 1 bytes of the text's UTF-8 form.
    static void copyBoundedString(const juce::String& text, char* buffer, size_t length);

    // The last response returned (empty before the first computation).
    const FilterResponse& getFilterResponse() const noexcept { return m_filterResponse; }
    const KAVOFilterData& getFilterData() const noexcept { return m_filterData; }

    // The inputs of the last computation, as stored.
    const std::vector<double>& getNumBand() const noexcept { return m_numBand; }
    const std::vector<double>& getCrossovers(BandGroup group) const
    {
        return m_crossovers.at((size_t) group);
    }
    const std::vector<double>& getBandParameters(BandGroup group) const
    {
        return m_bandParameters.at((size_t) group);
    }
    const juce::String& getStereoModeText() const noexcept { return m_stereoMode; }
    char getHearingTestMode() const noexcept { return m_htMode; }
    const juce::String& getProfileLocation1() const noexcept { return m_profileLocation1; }

private:
    void printSolverListing(const KAVOFilterSolver::ProfileArray& profile1Array) const;
    void printResponseSummary(const FilterResponse& response) const;
    FilterResponse buildResponse() const;

    KAVOFilterData m_filterData{};
    ProfilePoints m_profile1Points;
    ProfilePoints m_profile2Points;
    FilterResponse m_filterResponse;
    juce::String m_flag1, m_flag2, m_flag3;
    double m_globCorrUp = 0.0, m_globCorrDown = 0.0, m_globLrMono = 0.0;
    // Fixed solver inputs (the solver accepts and ignores them).
    double m_msBlend = 0.0, m_smooth = 0.0, m_firSize = 0.0, m_outlierThresholdDb = 0.0;
    double m_maxCorrDb = 0.0, m_maxStereoCorr = 0.0;
    juce::String m_stereoMode;
    char m_htMode = 'D';
    double m_htBlend = 0.0;
    std::vector<double> m_numBand;
    std::array<std::vector<double>, numBandGroups> m_crossovers;
    std::array<std::vector<double>, numBandGroups> m_bandParameters;
    juce::String m_profileLocation1, m_subProfile1, m_profileLocation2, m_subProfile2;
    int m_stereoModeIndex = 0;

    JUCE_DECLARE_NON_COPYABLE(KAVOFilterProcessor)
};
