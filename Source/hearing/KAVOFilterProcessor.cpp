/*
 * Drives the getKAVOFilter solver and turns what it fills into a response sampled per frequency.
 * The constructor and destructor pair the solver's initialize and terminate calls with the
 * object's lifetime. generateFilterResponse stores its arguments in members and packs both
 * profiles column-major into fixed arrays. It fills each band group's missing crossover and
 * band-parameter arrays from the ref group, then calls the solver with m_filterData as its last
 * argument. buildResponse then samples m_filterData at the standard frequencies; the result is
 * both returned and kept in m_filterResponse, and diagnostic listings are printed when
 * FilterDiagnostics is enabled.
 */
#include "hearing/KAVOFilterProcessor.h"

#include "hearing/FilterDiagnostics.h"
#include "hearing/ReferenceData.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace
{
using KAVOFilterSolver::BandParameterArray;
using KAVOFilterSolver::CrossoverArray;

// Stream-formatted text (default stream number formatting, as the listings use).
template <typename... Parts>
std::string streamed(const Parts&... parts)
{
    // The fold writes the parts left to right with default stream formatting, so doubles print
    // with six significant digits.
    std::ostringstream stream;
    (stream << ... << parts);
    return stream.str();
}

std::vector<double> toVector(const double* values, size_t count)
{
    return std::vector<double>(values, values + count);
}
} // namespace

KAVOFilterProcessor::KAVOFilterProcessor()
{
    // This is paired with the terminate call in the destructor, so the solver stays set up while
    // the object lives.
    getKAVOFilter_initialize();
}

KAVOFilterProcessor::~KAVOFilterProcessor()
{
    getKAVOFilter_terminate();
}

void KAVOFilterProcessor::fillProfileArray(const ProfilePoints& rows,
                                           KAVOFilterSolver::ProfileArray& profileArray)
{
    // Zeroing first means skipped or missing rows leave 0 in their slots rather than values from
    // an earlier call.
    profileArray.fill(0.0);
    // Rows beyond numRows are dropped.
    const size_t count = std::min(rows.size(), (size_t) KAVOFilterSolver::numRows);
    for (size_t i = 0; i < count; ++i)
    {
        const auto& row = rows[i];
        // A row with fewer than three values is skipped entirely, and values past the third are
        // ignored.
        if (row.size() < 3)
            continue;
        // The layout is column-major: column c of row i goes to c * numRows + i, so every row's
        // first value comes first. For example, row 2's second value sits at numRows + 2.
        for (size_t column = 0; column < 3; ++column)
            profileArray[column * KAVOFilterSolver::numRows + i] = row[column];
    }
}

void KAVOFilterProcessor::setDefaultCrossoverFrequencies(CrossoverArray& crossovers)
{
    // Only the ref group gets these defaults directly; the other groups without an array copy the
    // ref group's.
    crossovers = {100.0, 500.0, 1000.0, 5000.0, 10000.0};
}

void KAVOFilterProcessor::setDefaultBandParameters(BandParameterArray& bandParameters)
{
    bandParameters.fill(0.5);
}

void KAVOFilterProcessor::copyBoundedString(const juce::String& text, char* buffer, size_t length)
{
    // A null or zero-length buffer is left untouched.
    if (buffer == nullptr || length == 0)
        return;
    // Zero-filling and then copying at most length - 1 bytes leaves the buffer terminated. "LRS"
    // fits a 4-byte buffer exactly, while "ABCDE" in a 3-byte buffer becomes "AB".
    std::memset(buffer, 0, length);
    const auto* utf8 = text.toRawUTF8();
    std::memcpy(buffer, utf8, std::min(std::strlen(utf8), length - 1));
}

KAVOFilterProcessor::FilterResponse KAVOFilterProcessor::generateFilterResponse(
    const ProfilePoints& profile1Points, const ProfilePoints& profile2Points, double globCorrUp,
    double globCorrDown, double maxCorrDb, double globLrMono, double maxStereoCorr, int stereoModeIndex,
    double htBlend, const juce::String& hearingTestMode, const NumBandArray* numBand,
    const CrossoverArray* cvBandFreqRef, const CrossoverArray* cvBandFreqHtb,
    const CrossoverArray* cvBandFreqMsM, const CrossoverArray* cvBandFreqMsS,
    const CrossoverArray* cvBandFreqLrP, const CrossoverArray* cvBandFreqLrL,
    const CrossoverArray* cvBandFreqLrR, const CrossoverArray* cvBandFreqCr,
    const BandParameterArray* bandParamRef, const BandParameterArray* bandParamHtb,
    const BandParameterArray* bandParamMsM, const BandParameterArray* bandParamMsS,
    const BandParameterArray* bandParamLrP, const BandParameterArray* bandParamLrL,
    const BandParameterArray* bandParamLrR, const BandParameterArray* bandParamCr,
    const juce::String& profileLocation1, const juce::String& subProfile1,
    const juce::String& profileLocation2, const juce::String& subProfile2)
{
    m_profile1Points = profile1Points;
    m_profile2Points = profile2Points;
    m_globCorrUp = globCorrUp;
    m_globCorrDown = globCorrDown;
    m_maxCorrDb = maxCorrDb;
    m_globLrMono = globLrMono;
    m_maxStereoCorr = maxStereoCorr;
    m_stereoModeIndex = stereoModeIndex;
    m_htBlend = htBlend;
    // Only "D" selects 'D'; any other text, empty included, gives 'S'.
    m_htMode = hearingTestMode == "D" ? 'D' : 'S';
    // These four solver settings are fixed here on every call, not taken from arguments.
    m_msBlend = 0.5;
    m_smooth = 0.5;
    m_firSize = 1024.0;
    m_outlierThresholdDb = 12.0;

    KAVOFilterSolver::ProfileArray profile1Array{}, profile2Array{};
    fillProfileArray(profile1Points, profile1Array);
    fillProfileArray(profile2Points, profile2Array);

    // Defaults: the ref group's arrays stand in for every other group's missing ones.
    NumBandArray numBands{};
    // Without numBand the band counts stay value-initialised.
    if (numBand != nullptr)
        numBands = *numBand;

    CrossoverArray refCrossovers{};
    if (cvBandFreqRef != nullptr)
        refCrossovers = *cvBandFreqRef;
    else
        setDefaultCrossoverFrequencies(refCrossovers);

    BandParameterArray refBandParameters{};
    if (bandParamRef != nullptr)
        refBandParameters = *bandParamRef;
    else
        setDefaultBandParameters(refBandParameters);

    // The lambdas return copies, so each group's entry is independent of refCrossovers afterwards.
    auto crossoversOrRef = [&refCrossovers](const CrossoverArray* given)
    { return given != nullptr ? *given : refCrossovers; };
    auto bandParametersOrRef = [&refBandParameters](const BandParameterArray* given)
    { return given != nullptr ? *given : refBandParameters; };

    // The initialiser order has to follow the group enumerators, since both arrays are indexed by
    // ref, htb, ms_m and the rest below.
    const std::array<CrossoverArray, numBandGroups> crossovers{refCrossovers,
                                                               crossoversOrRef(cvBandFreqHtb),
                                                               crossoversOrRef(cvBandFreqMsM),
                                                               crossoversOrRef(cvBandFreqMsS),
                                                               crossoversOrRef(cvBandFreqLrP),
                                                               crossoversOrRef(cvBandFreqLrL),
                                                               crossoversOrRef(cvBandFreqLrR),
                                                               crossoversOrRef(cvBandFreqCr)};
    const std::array<BandParameterArray, numBandGroups> bandParameters{refBandParameters,
                                                                       bandParametersOrRef(bandParamHtb),
                                                                       bandParametersOrRef(bandParamMsM),
                                                                       bandParametersOrRef(bandParamMsS),
                                                                       bandParametersOrRef(bandParamLrP),
                                                                       bandParametersOrRef(bandParamLrL),
                                                                       bandParametersOrRef(bandParamLrR),
                                                                       bandParametersOrRef(bandParamCr)};

    // Only these copies are kept; the other groups' lists stay empty.
    for (auto& list : m_crossovers)
        list.clear();
    for (auto& list : m_bandParameters)
        list.clear();
    m_numBand = toVector(numBands.data(), numBands.size());
    for (const auto group : {ref, htb, ms_m})
        m_crossovers[(size_t) group] =
            toVector(crossovers[(size_t) group].data(), crossovers[(size_t) group].size());
    for (const auto group : {ref, htb})
        m_bandParameters[(size_t) group] =
            toVector(bandParameters[(size_t) group].data(), bandParameters[(size_t) group].size());

    m_flag1 = "Y";
    m_flag2 = "ON";
    m_flag3 = "Y";
    // Index 0 gives "MS", 1 gives "LRC" and any other index gives "LRS"; each fits, with its
    // terminator, in the 4-byte buffer below.
    m_stereoMode = stereoModeIndex == 0 ? "MS" : (stereoModeIndex == 1 ? "LRC" : "LRS");

    // Longer locations or sub-profile names are cut to the buffer size minus one before reaching
    // the solver, while the members below keep the full text.
    char location1[32], sub1[3], location2[28], sub2[4], stereoModeText[4];
    copyBoundedString(profileLocation1, location1, sizeof(location1));
    copyBoundedString(subProfile1, sub1, sizeof(sub1));
    copyBoundedString(profileLocation2, location2, sizeof(location2));
    copyBoundedString(subProfile2, sub2, sizeof(sub2));
    copyBoundedString(m_stereoMode, stereoModeText, sizeof(stereoModeText));
    m_profileLocation1 = profileLocation1;
    m_subProfile1 = subProfile1;
    m_profileLocation2 = profileLocation2;
    m_subProfile2 = subProfile2;

    // The solver receives all eight groups' arrays, including those not kept in members, along
    // with the fixed buffers; m_filterData is what buildResponse reads afterwards.
    getKAVOFilter(profile1Array, profile2Array, m_flag1.toRawUTF8(), m_flag2.toRawUTF8(), m_flag3.toRawUTF8(),
                  m_globCorrUp, m_globCorrDown, m_globLrMono, m_msBlend, m_smooth, m_firSize,
                  m_outlierThresholdDb, m_maxCorrDb, m_maxStereoCorr, stereoModeText, m_htMode, m_htBlend,
                  numBands, crossovers[ref], crossovers[htb], crossovers[ms_m], crossovers[ms_s],
                  crossovers[lr_p], crossovers[lr_l], crossovers[lr_r], crossovers[cr], bandParameters[ref],
                  bandParameters[htb], bandParameters[ms_m], bandParameters[ms_s], bandParameters[lr_p],
                  bandParameters[lr_l], bandParameters[lr_r], bandParameters[cr], location1, sub1, location2,
                  sub2, m_filterData);

    if (FilterDiagnostics::isEnabled())
        printSolverListing(profile1Array);

    // The response is built before the summary so that the summary prints exactly what is returned
    // and stored.
    auto response = buildResponse();

    if (FilterDiagnostics::isEnabled())
        printResponseSummary(response);

    m_filterResponse = response;
    return response;
}

KAVOFilterProcessor::FilterResponse KAVOFilterProcessor::buildResponse() const
{
    FilterResponse response;
    const auto& standardFrequencies = ReferenceData::getStandardFrequencies();
    for (const double standard : standardFrequencies)
    {
        const auto frequency = (float) standard;
        const auto& rows = m_filterData.frequencies;
        // The standard frequency goes through float and back to double before the exact search, so
        // a solver row matches only when it equals the float-rounded value. Whole numbers such as
        // 1000 round-trip unchanged.
        const auto found = std::find(rows.begin(), rows.end(), (double) frequency);

        // Each standard frequency adds one entry to each of the five vectors, whether found or
        // not, so all five stay the same length.
        response.frequencies.push_back(frequency);
        if (found == rows.end())
        {
            // No profile row at this frequency: the point carries no correction.
            response.leftMagnitudes.push_back(0.0f);
            response.rightMagnitudes.push_back(0.0f);
            response.leftWeightedCorrection.push_back(0.0f);
            response.rightWeightedCorrection.push_back(0.0f);
            continue;
        }

        // The four value arrays are read at the same index as the matching frequency.
        const auto j = (size_t) std::distance(rows.begin(), found);
        response.leftMagnitudes.push_back((float) m_filterData.leftMagnitudes[j]);
        response.rightMagnitudes.push_back((float) m_filterData.rightMagnitudes[j]);
        response.leftWeightedCorrection.push_back((float) m_filterData.leftWeightedCorrection[j]);
        response.rightWeightedCorrection.push_back((float) m_filterData.rightWeightedCorrection[j]);
    }
    return response;
}

void KAVOFilterProcessor::printSolverListing(const KAVOFilterSolver::ProfileArray& profile1Array) const
{
    using FilterDiagnostics::printLine;
    printLine("\n======== RAW MATLAB FREQUENCIES ARRAY ========");
    printLine("Complete listing of all frequency values from m_filterData:");
    for (size_t i = 0; i < m_filterData.frequencies.size(); ++i)
        printLine(streamed("m_filterData.frequencies[", i, "] = ", m_filterData.frequencies[i]));

    printLine("\n======== PROFILE1_ARRAY FREQUENCY VALUES ========");
    printLine("First 10 frequency values from original profile:");
    // Given the column-major packing, indices 0 to 9 are the first values of the first ten rows.
    for (size_t i = 0; i < 10; ++i)
        printLine(streamed("profile1_array[", i, "] = ", profile1Array[i]));
}

void KAVOFilterProcessor::printResponseSummary(const FilterResponse& response) const
{
    using FilterDiagnostics::printLine;
    auto pointText = [&response](size_t index)
    {
        return streamed(response.frequencies[index], "Hz, ", "L=", response.leftMagnitudes[index], "dB, ",
                        "R=", response.rightMagnitudes[index], "dB");
    };

    const size_t n = response.frequencies.size();
    printLine("======== FINAL FILTER RESPONSE ========");
    printLine(streamed("filterResponse contains ", n, " points"));
    if (n > 0)
    {
        printLine("First 5 frequency points:");
        // Up to five points are listed, fewer when the response is shorter.
        for (size_t j = 0; j < std::min(n, (size_t) 5); ++j)
            printLine(streamed("  Point ", j, ": ", pointText(j)));
    }
    // The middle and last points are printed only when there are at least 11; for example, 31
    // points give middle index 15 and last index 30.
    if (n >= 11)
    {
        printLine("Middle point: " + pointText(n / 2));
        printLine("Last point: " + pointText(n - 1));
    }
}
