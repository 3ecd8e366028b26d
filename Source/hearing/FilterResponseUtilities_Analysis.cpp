/*
 * Turns stored filter data points, or the active hearing profile with the latest response, into
 * line-based analysis texts, and writes a matching JSON file into the private temp folder. Both
 * entry points gather AnalysisRows (key frequency, loss, gain and gain-to-loss ratio) and derive
 * peak-to-valley and largest-gain figures and a recommended drive. They then append the same
 * tables and summary through TextLines. Everything besides the data-point list is read through the
 * AnalysisSources callbacks, each asked only at the step that needs it. A failed file write is
 * logged and leaves the returned text unchanged.
 */
#include "hearing/FilterResponseUtilities.h"

#include "hearing/HearingProfileUtilities.h"
#include "platform/PrivateTempFolder.h"
#include "platform/TextFileReplacement.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <limits>
#include <stdexcept>

const juce::String FilterResponseUtilities::noFilterDataText = "No filter data available for analysis.";

namespace
{
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

// Text whose every line ends with a line feed.
class TextLines
{
public:
    // Returns itself so lines chain; streaming an empty string adds a blank line.
    TextLines& operator<<(const juce::String& line)
    {
        text << line << "\n";
        return *this;
    }
    juce::String toString() const { return text; }

private:
    juce::String text;
};

juce::String plain(float value)
{
    return juce::String(value);
}

juce::String fixed(float value, int decimals)
{
    // The value is rounded to the given number of decimals, so 12.345f with 1 gives "12.3".
    return juce::String(value, decimals);
}

// Largest and smallest of the seed and the values; NaN values are passed over.
template <typename Values>
float largest(float seed, const Values& values)
{
    // The seed is both the result for empty input and a floor: largest(-100, {}) is -100, and
    // largest(0, {-5}) stays 0.
    for (const float value : values)
        if (value > seed)
            seed = value;
    return seed;
}

template <typename Values>
float smallest(float seed, const Values& values)
{
    // Mirror of largest: seed 100 with values 40, 25 and 60 yields 25.
    for (const float value : values)
        if (value < seed)
            seed = value;
    return seed;
}

template <typename Values>
juce::var toJsonArray(const Values& values)
{
    juce::Array<juce::var> array;
    // Each float is widened to double, the number type the JSON var holds.
    for (const float value : values)
        array.add((double) value);
    return array;
}

void writeAnalysisFile(const juce::String& fileName, const juce::var& content,
                       const juce::String& savedLogPrefix)
{
    const auto folder = platform::getPrivateTempFolder();
    const auto target = folder.getChildFile(fileName);
    // A default File means there is no private temp folder. Nothing is written then, and the log
    // shows the bare file name because there is no full path.
    if (folder == juce::File() || platform::replaceFileWithText(target, juce::JSON::toString(content)) !=
                                      platform::ReplaceOutcome::written)
    {
        log("ERROR: Could not write analysis file: " +
            (folder == juce::File() ? fileName : target.getFullPathName()));
        return;
    }
    log(savedLogPrefix + target.getFullPathName());
}

float valueAt(const juce::Array<float>& list, int index)
{
    // Out-of-range indices read as 0, including the -1 nearestIndex gives for no rows.
    return index >= 0 && index < list.size() ? list[index] : 0.0f;
}

float frequencyAt(const juce::Array<float>& frequencies, int index)
{
    // juce::Array's operator[] yields 0 for an index outside the array.
    return frequencies[index];
}

float frequencyAt(const std::vector<float>& frequencies, int index)
{
    // Unchecked: callers pass only indices below the vector's size.
    return frequencies[(size_t) index];
}

template <typename Frequencies>
int nearestIndex(const Frequencies& frequencies, int count, float frequency, float& distanceOut)
{
    // The strict comparison keeps the first of equally near entries, so for key 1000 Hz the
    // frequencies 900 and 1100 pick 900. With count 0 the result is -1 at distance float max,
    // which fails every tolerance check of the callers.
    int best = -1;
    float bestDistance = std::numeric_limits<float>::max();
    for (int i = 0; i < count; ++i)
    {
        const float distance = std::abs(frequencyAt(frequencies, i) - frequency);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = i;
        }
    }
    distanceOut = bestDistance;
    return best;
}

using AnalysisSources = FilterResponseUtilities::AnalysisSources;

// The drive recalculated from a profile's category and critical-range loss, with the category's
// limiter preset from the sources.
float recalculatedDrive(const AnalysisSources& sources, int category, float criticalRangeLoss)
{
    const auto limiterPreset =
        sources.lookUpLimiterPreset(HearingProfileUtilities::getLimiterPresetName(category));
    // The category picks the limiter preset name, and the sources resolve that name to the preset
    // the drive calculation uses.
    return HearingProfileUtilities::calculateDriveValue(category, criticalRangeLoss, limiterPreset, nullptr);
}

// The drive of the profile summaries: the stored drive, recalculated when it is below 0.1 dB.
float profileSummaryDrive(const AnalysisSources& sources, const juce::String& profileId,
                          const HearingProfileData& profile)
{
    float drive = sources.lookUpDrive(profileId);
    log("Retrieved drive value from AppState: " + plain(drive));
    // Below 0.1 dB a stored drive counts as absent, since the lookup gives 0 when there is none.
    // The category is raised to at least 1 before recalculating.
    if (drive < 0.1f)
    {
        drive =
            recalculatedDrive(sources, std::max(1, profile.limiterCategory), profile.medianLossCriticalRange);
        log("Calculated drive value using HearingProfileUtilities: " + plain(drive));
    }
    return drive;
}

// The drive of the data-point summary: from the largest gain when there is one, else the profile's.
float dataPointSummaryDrive(const AnalysisSources& sources, float largestGain,
                            const juce::String& profilePath)
{
    if (largestGain > 0.01f)
    {
        // The drive is 1.06 times the largest gain, clamped to 4 to 18 dB. Gain 10 gives 10.6,
        // gain 2 gives 2.12 raised to 4, and gain 20 gives 21.2 cut to 18.
        const float drive = std::min(std::max(1.06f * largestGain, 4.0f), 18.0f);
        log("Using filter gain data to calculate DRIVE: " + plain(drive));
        return drive;
    }

    log("Looking for profile drive value for path: " + profilePath);
    // Only a log line: the lookups below run on any thread all the same.
    if (!juce::MessageManager::existsAndIsCurrentThread())
        log("WARNING: Accessing AppState from background thread - this may cause issues");

    float drive = sources.lookUpDrive(profilePath);
    log("Initial profile drive lookup result: " + plain(drive));
    if (drive < 0.1f)
    {
        log("Drive value too low, attempting to calculate from profile data");
        // A std::exception thrown by the profile lookup or the recalculation sets the drive to 6
        // dB. Other exception types pass through.
        try
        {
            const auto profile = sources.lookUpProfile(profilePath);
            log("Retrieved profile data for: " + profilePath);
            const int category = std::max(1, profile.limiterCategory);
            log("Using profile limiter category: " + juce::String(category) +
                ", critical range loss: " + plain(profile.medianLossCriticalRange));
            drive = recalculatedDrive(sources, category, profile.medianLossCriticalRange);
        }
        catch (const std::exception& error)
        {
            log("ERROR: Exception when calculating drive value: " + juce::String(error.what()));
            drive = 6.0f;
        }
    }
    log("No filter gain data, using profile drive value: " + plain(drive));
    return drive;
}

// One row per key frequency: the hearing loss and, when a response is analysed, its gain and the ratio
// of gain to loss.
struct AnalysisRows
{
    std::vector<float> frequencies, left, right, leftGain, rightGain, leftRatio, rightRatio;
    bool empty() const { return frequencies.empty(); }
};

AnalysisRows rowsOf(const FilterDataPoint& point)
{
    // Copies each Values column into a vector; each row list is as long as its column.
    auto column = [](const FilterDataPoint::Values& values)
    { return std::vector<float>(values.begin(), values.end()); };
    return {column(point.keyFrequencies), column(point.leftLoss),  column(point.rightLoss),
            column(point.leftGain),       column(point.rightGain), column(point.leftRatio),
            column(point.rightRatio)};
}

// The figures of an analysed response.
struct GainFigures
{
    float peakToValleyLeft = 0.0f;
    float peakToValleyRight = 0.0f;
    float peakToValley = 0.0f;
    float absoluteMaxGain = 0.0f;
};

GainFigures peakToValleyOf(const AnalysisRows& rows)
{
    GainFigures figures;
    // Seeds -100 and 100 bound the search, so gains -3, 2 and 8 give 8 - (-3) = 11 dB. The overall
    // figure takes the wider channel, and absoluteMaxGain is left at 0 for the caller.
    figures.peakToValleyLeft = largest(-100.0f, rows.leftGain) - smallest(100.0f, rows.leftGain);
    figures.peakToValleyRight = largest(-100.0f, rows.rightGain) - smallest(100.0f, rows.rightGain);
    figures.peakToValley = std::max(figures.peakToValleyLeft, figures.peakToValleyRight);
    return figures;
}

// The largest absolute gain of either channel, at least the seed.
float largestAbsoluteGain(float seed, const std::vector<float>& leftGain, const std::vector<float>& rightGain)
{
    // Walks the left list's length and reads rightGain at the same index, so rightGain must be at
    // least as long. Magnitudes are compared, so gains -12 and 7 give 12.
    for (size_t i = 0; i < leftGain.size(); ++i)
        seed = largest(seed, std::array<float, 2>{std::abs(leftGain[i]), std::abs(rightGain[i])});
    return seed;
}

void appendTable(TextLines& text, const juce::String& title, const AnalysisRows& rows,
                 const std::vector<float>& left, const std::vector<float>& right, int decimals)
{
    // Title and header are two lines. Each row prints the frequency as is and both values with the
    // given decimals, so both lists need at least one entry per frequency. A blank line closes the
    // table.
    text << title << "Frequency (Hz) | Left | Right";
    for (size_t i = 0; i < rows.frequencies.size(); ++i)
        text << plain(rows.frequencies[i]) + " | " + fixed(left[i], decimals) + " | " +
                    fixed(right[i], decimals);
    text << "";
}

// The loss, gain and ratio tables, then the summary of an analysed response.
void appendFilterAnalysis(TextLines& text, const AnalysisRows& rows, float maxHearingLoss,
                          const GainFigures& gains, float drive)
{
    appendTable(text, "HEARING_LOSS_DATA (dB):", rows, rows.left, rows.right, 1);
    appendTable(text, "FILTER_GAIN_DATA (dB):", rows, rows.leftGain, rows.rightGain, 1);
    appendTable(text, "CORRECTION_RATIO_DATA (ratio):", rows, rows.leftRatio, rows.rightRatio, 2);
    // The summary follows the three tables and uses one decimal throughout.
    text << "ANALYSIS_SUMMARY:"
         << "Maximum hearing loss: " + fixed(maxHearingLoss, 1) + " dB"
         << "Peak-to-Valley Difference (Left): " + fixed(gains.peakToValleyLeft, 1) + " dB"
         << "Peak-to-Valley Difference (Right): " + fixed(gains.peakToValleyRight, 1) + " dB"
         << "Maximum Peak-to-Valley Difference: " + fixed(gains.peakToValley, 1) + " dB"
         << "Maximum Absolute Gain: " + fixed(gains.absoluteMaxGain, 1) + " dB"
         << "Recommended Initial DRIVE Value: " + fixed(drive, 1) + " dB";
}

// The content of an analysis file. Without gain figures (a profile alone) it holds the loss columns only.
juce::var makeAnalysisJson(const juce::String& profile, float drive, float maxHearingLoss,
                           const AnalysisRows& rows, const GainFigures* gains)
{
    // The var holds the DynamicObject by reference count, so properties set through json end up in
    // content.
    const juce::var content(new juce::DynamicObject());
    auto* json = content.getDynamicObject();
    json->setProperty("profile", profile);
    json->setProperty("recommendedDrive", (double) drive);
    json->setProperty("maxHearingLoss", (double) maxHearingLoss);
    // Gain figures and the gain and ratio columns are written only with gains; a profile-only file
    // has the loss columns alone.
    if (gains != nullptr)
    {
        json->setProperty("peakToValley", (double) gains->peakToValley);
        json->setProperty("absoluteMaxGain", (double) gains->absoluteMaxGain);
    }
    json->setProperty("frequencies", toJsonArray(rows.frequencies));
    json->setProperty("leftLoss", toJsonArray(rows.left));
    json->setProperty("rightLoss", toJsonArray(rows.right));
    if (gains != nullptr)
    {
        json->setProperty("leftGain", toJsonArray(rows.leftGain));
        json->setProperty("rightGain", toJsonArray(rows.rightGain));
        json->setProperty("leftRatio", toJsonArray(rows.leftRatio));
        json->setProperty("rightRatio", toJsonArray(rows.rightRatio));
    }
    return content;
}
} // namespace

juce::String FilterResponseUtilities::getFilterDataForAIAnalysis(const AnalysisSources& sources)
{
    log("Entering getFilterDataForAIAnalysis()");
    log("AppState instance obtained");

    // Works on a copy, so the analysis below runs without holding the list's lock.
    const auto points = getFilterDataPoints();
    if (points.empty())
    {
        log("ERROR: s_filterDataPoints is empty! Cannot generate AI analysis.");
        return noFilterDataText;
    }

    log("s_filterDataPoints contains " + juce::String((int) points.size()) + " points");
    const auto& d = points.back();
    log("Latest data point preset name: " + d.presetName);
    log("Latest data point profile path 1: " + d.profilePath1);

    const auto rows = rowsOf(d);
    // Averages the two channels' peak loss: a left peak of 40 and a right peak of 60 give 50. The
    // -100 seed lets negative losses count.
    const float maxHearingLoss = (largest(-100.0f, rows.left) + largest(-100.0f, rows.right)) * 0.5f;
    auto gains = peakToValleyOf(rows);
    // The largest gain of every stored preset, not only the latest.
    for (const auto& point : points)
    {
        // absoluteMaxGain starts at 0 from peakToValleyOf and only grows across the stored points.
        const auto pointRows = rowsOf(point);
        gains.absoluteMaxGain =
            largestAbsoluteGain(gains.absoluteMaxGain, pointRows.leftGain, pointRows.rightGain);
    }

    // The drive uses the gain over every stored preset, and the latest point's profile 1 when that
    // gain is at most 0.01.
    const float drive = dataPointSummaryDrive(sources, gains.absoluteMaxGain, d.profilePath1);

    TextLines text;
    // Global values come from the latest point; an empty string adds the blank line between
    // sections.
    text << "FILTER_DATA_SUMMARY:"
         << "Preset: " + d.presetName << ""
         << "GLOBAL_PARAMETERS:"
         << "Global Correction Up: " + juce::String(d.glob_corr_up, 2)
         << "Global Correction Down: " + juce::String(d.glob_corr_down, 2)
         << "Maximum Correction dB: " + juce::String(d.max_corr_db, 1)
         << "Global L/R Mono: " + juce::String(d.glob_lr_mono, 2)
         << "Stereo Mode: " + juce::String(d.stereoMode) << "";
    appendFilterAnalysis(text, rows, maxHearingLoss, gains, drive);
    text << "Note: This is a starting point. The user should adjust based on their listening experience.";

    // The file is written after the text is built, so a failed write changes nothing in the
    // returned text.
    writeAnalysisFile("filter_analysis.json",
                      makeAnalysisJson(d.presetName, drive, maxHearingLoss, rows, &gains),
                      "Filter analysis data saved to: ");
    return text.toString();
}

juce::String FilterResponseUtilities::getFilterDataFromHearingProfile(const AnalysisSources& sources)
{
    log("AppState instance obtained in getFilterDataFromHearingProfile");
    log("No filter data points available, using AppState's lastFilterResponse");

    // An empty frequency list means there is no response, and the text then covers the profile
    // alone.
    const auto response = sources.latestResponse();
    const bool haveResponse = !response.frequencies.empty();
    if (haveResponse)
    {
        log("Filter response data available with " + juce::String((int) response.frequencies.size()) +
            " points");
    }
    else
    {
        log("No filter response data available in AppState");
        log("Providing hearing profile data only");
    }

    const auto profileId = sources.activeProfile();
    const auto profile = sources.lookUpProfile(profileId);
    const int numProfilePoints = profile.freqReducedClean.size();
    // Without profile frequencies no key could match, so the function returns early, even when a
    // response exists.
    if (numProfilePoints == 0)
    {
        log("No hearing profile data available for profile: " + profileId);
        return noFilterDataText;
    }

    // Reads the response's std::vector lists; an index outside a list, or one shorter than the
    // frequency list, reads as 0.
    auto responseValue = [](const std::vector<float>& list, int index)
    { return index >= 0 && (size_t) index < list.size() ? list[(size_t) index] : 0.0f; };

    AnalysisRows rows;
    for (const float key : FilterDataPoint::standardKeyFrequencies)
    {
        float profileDistance = 0.0f;
        const int i = nearestIndex(profile.freqReducedClean, numProfilePoints, key, profileDistance);
        // A key frequency is kept only when the nearest profile frequency lies within 20% of it:
        // for 1000 Hz, a profile point at 1150 Hz qualifies and one at 1250 Hz does not. The
        // negated comparison also skips NaN distances.
        if (!(profileDistance < 0.2f * key))
            continue;

        int j = -1;
        if (haveResponse)
        {
            float responseDistance = 0.0f;
            j = nearestIndex(response.frequencies, (int) response.frequencies.size(), key, responseDistance);
            // With a response, the key also needs a response point within 20%; otherwise the whole
            // row, loss included, is dropped.
            if (!(responseDistance < 0.2f * key))
                continue;
        }

        const float left = valueAt(profile.leftResultsClean, i);
        const float right = valueAt(profile.rightResultsClean, i);
        rows.frequencies.push_back(key);
        rows.left.push_back(left);
        rows.right.push_back(right);
        if (haveResponse)
        {
            const float leftGain = responseValue(response.leftMagnitudes, j);
            const float rightGain = responseValue(response.rightMagnitudes, j);
            rows.leftGain.push_back(leftGain);
            rows.rightGain.push_back(rightGain);
            // A zero loss gives ratio 0 instead of dividing by zero; gain 12 over loss 30 gives
            // 0.4.
            rows.leftRatio.push_back(left == 0.0f ? 0.0f : leftGain / left);
            rows.rightRatio.push_back(right == 0.0f ? 0.0f : rightGain / right);
        }
    }

    // Only the profile-only case returns on no rows; with a response, an empty table still yields
    // a text.
    if (!haveResponse && rows.empty())
    {
        log("No matching frequencies found in hearing profile data");
        return noFilterDataText;
    }

    // Seed 0 keeps the peak loss at least 0, unlike the -100 seed of the data-point summary.
    const float maxHearingLoss = (largest(0.0f, rows.right) + largest(0.0f, rows.left)) * 0.5f;
    // The drive always comes from the profile here; this path never derives it from the response's
    // gains.
    const float drive = profileSummaryDrive(sources, profileId, profile);

    TextLines text;
    if (!haveResponse)
    {
        text << "HEARING_PROFILE_SUMMARY:"
             << "Using hearing profile: " + profileId << "";
        appendTable(text, "HEARING_LOSS_DATA (dB):", rows, rows.left, rows.right, 1);
        text << "HEARING_PROFILE_ANALYSIS:"
             << "Maximum hearing loss: " + fixed(maxHearingLoss, 1) + " dB"
             << "Recommended Initial DRIVE Value: " + fixed(drive, 1) + " dB";
        writeAnalysisFile("hearing_profile_analysis.json",
                          makeAnalysisJson(profileId, drive, maxHearingLoss, rows, nullptr),
                          "Hearing profile analysis data saved to: ");
        return text.toString();
    }

    // absoluteMaxGain covers this response alone, not every stored preset as in the data-point
    // summary.
    auto gains = peakToValleyOf(rows);
    gains.absoluteMaxGain = largestAbsoluteGain(0.0f, rows.leftGain, rows.rightGain);

    // The preset name and global values are fixed text here, since no data point supplies them.
    text << "FILTER_DATA_SUMMARY:"
         << "Preset: AI Generated Preset"
         << "Using hearing profile: " + profileId << ""
         << "GLOBAL_PARAMETERS:"
         << "Global Correction Up: 0.4"
         << "Global Correction Down: 0.2"
         << "";
    appendFilterAnalysis(text, rows, maxHearingLoss, gains, drive);
    writeAnalysisFile("filter_analysis.json",
                      makeAnalysisJson(profileId, drive, maxHearingLoss, rows, &gains),
                      "Filter analysis data saved to: ");
    return text.toString();
}
