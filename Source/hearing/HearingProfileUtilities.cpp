/*
 * Reads a hearing-profile CSV into level lists, subtracts a reference curve index by index to get
 * each ear's loss, and reduces the two-ear mean of those losses to medians over four frequency
 * ranges plus a maximum and an average. The critical-range median then picks one of four limiter
 * categories. That category's table row gives a drive range, and the drive worked out from it is
 * compared with the drive text of the category's preset. readAndAnalyse, categoryOfReading and
 * driveValueFor do the work and take a LineLog, so the public wrappers only log while
 * processHearingProfile also collects every line. processHearingProfile runs these steps in order
 * on a single reading and fills the name, path, category and drive fields that the reading leaves
 * untouched.
 */
#include "hearing/HearingProfileUtilities.h"

#include "app/LogText.h"
#include "app/NumberText.h"
#include "platform/PlatformPaths.h"
#include "platform/RegularFileReader.h"
#include "presets/ParameterValue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

// Logs each line and, when asked, keeps a copy of it.
class LineLog
{
public:
    // A null keptLines means lines are only logged; the array is not owned here and has to outlive
    // the LineLog.
    explicit LineLog(juce::StringArray* keptLines) : kept(keptLines) {}

    void operator()(const juce::String& line) const
    {
        log(line);
        if (kept != nullptr)
            kept->add(line);
    }

    // Each line goes through operator(), so each one is logged and, when kept, appended in the
    // order given.
    void all(const juce::StringArray& lines) const
    {
        for (const auto& line : lines)
            (*this)(line);
    }

private:
    juce::StringArray* kept;
};

// The limiter categories: the folder name, the drive range and where the critical-range loss sits in
// it (position = (loss - positionBase) / positionSpan).
struct LimiterCategoryRow
{
    const char* folder;
    float driveLow, driveHigh;
    float positionBase, positionSpan;
};

constexpr LimiterCategoryRow limiterCategories[] = {
    {"0-3dBCorr", 0.0f, 3.5f, 0.0f, 9.0f},
    {"4-7dBCorr", 3.5f, 6.5f, 9.0f, 5.0f},
    {"7-10dBCorr", 6.5f, 8.2f, 14.0f, 5.0f},
    {"9-15dBCorr", 8.2f, 11.0f, 19.0f, 5.0f},
};

// Any number outside 1 to 4, including 0 and negatives, falls back to the first row, so callers
// always get a row.
const LimiterCategoryRow& rowForCategory(int category)
{
    if (category < 1 || category > 4)
        return limiterCategories[0];
    return limiterCategories[category - 1];
}

bool isBlank(char c)
{
    // Space plus tab, line feed, vertical tab, form feed and carriage return, which are the
    // characters '\t' to '\r'.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// One data line: blanks trimmed at both ends, a blank line skipped, the fields split at every comma, a
// line of fewer than three fields skipped, fields after the third ignored. A field's number: leading
// blanks skipped, parsing stops at the first character that cannot continue a number, no number gives 0.
// "nan", "inf" and values beyond float range also give 0: they are not levels, and a NaN would break the
// ordering the medians rely on.
void addRow(HearingProfileData& data, const char* line, const char* lineEnd)
{
    while (line != lineEnd && isBlank(*line))
        ++line;
    while (lineEnd != line && isBlank(lineEnd[-1]))
        --lineEnd;
    if (line == lineEnd)
        return;

    // Fields are kept as pointer ranges into the line, so nothing is copied; fieldEnds[i] is the
    // comma or line end that closes field i.
    const char* fieldEnds[3] = {};
    const char* fieldStarts[3] = {line, nullptr, nullptr};
    int numFields = 1;
    // The loop stops once a fourth field has begun, because by then the third field's closing
    // comma is known. Trace: "125,10,12" gives numFields 3 and the third field ends at the line
    // end; "125,10,12,x" gives 4 and the third field ends at its comma; "125,10" gives 2 and is
    // skipped.
    for (const char* c = line; c != lineEnd && numFields <= 3; ++c)
    {
        if (*c != ',')
            continue;
        fieldEnds[numFields - 1] = c;
        if (numFields < 3)
            fieldStarts[numFields] = c + 1;
        ++numFields;
    }
    if (numFields < 3)
        return;
    if (numFields == 3)
        fieldEnds[2] = lineEnd;

    // The three lists always grow together, so index i names the same row in each.
    data.freqReducedClean.add(parametervalue::toFloat(fieldStarts[0], fieldEnds[0]));
    data.rightResultsClean.add(parametervalue::toFloat(fieldStarts[1], fieldEnds[1]));
    data.leftResultsClean.add(parametervalue::toFloat(fieldStarts[2], fieldEnds[2]));
}

// The mean of two levels, summed in double precision: two huge but finite floats overflow a float sum.
float meanOf(float a, float b)
{
    return (float) (((double) a + (double) b) * 0.5);
}

juce::String joinLines(const juce::StringArray& lines)
{
    return lines.joinIntoString("\n");
}
// What readProfile does, with its lines going to `log`.
HearingProfileData readAndAnalyse(const juce::File& profileFile, const juce::var& reference,
                                  const LineLog& out)
{
    HearingProfileData data;

    // A file that reads exists: only a failed read needs to ask which of the two errors it was.
    const auto read = platform::readRegularFile(profileFile, HearingProfileUtilities::maxProfileFileBytes);
    if (!read.succeeded())
    {
        if (!profileFile.existsAsFile())
            out(LogText::join("Error: Profile file does not exist: ", profileFile.getFullPathName()));
        else
            out(LogText::join("Error: Cannot read profile file ", profileFile.getFullPathName(), ": ",
                              read.reason));
        return data;
    }

    // Lines end at LF, CR LF or a lone CR; the text after the last line end is a line too, empty or not.
    // Walked in place: a profile has a few dozen rows, and a scan reads a whole library of them.
    const auto text = read.asText();
    const char* const begin = text.toRawUTF8();
    const char* const end = begin + std::strlen(begin);
    // This is an upper bound on the number of lines, since a CR LF pair is counted twice; that
    // only over-reserves.
    const auto maxRows = (int) (std::count(begin, end, '\n') + std::count(begin, end, '\r') + 1);
    data.freqReducedClean.ensureStorageAllocated(maxRows);
    data.rightResultsClean.ensureStorageAllocated(maxRows);
    data.leftResultsClean.ensureStorageAllocated(maxRows);
    int numLines = 0;
    // text.isNotEmpty() only guards entry. An empty file that reads gives no lines at all,
    // numLines stays 0, no rows are added and no error is logged.
    for (const char* line = begin; text.isNotEmpty();)
    {
        const char* lineEnd = line;
        while (lineEnd != end && *lineEnd != '\n' && *lineEnd != '\r')
            ++lineEnd;

        // The first line is always taken as the header, whatever it holds, so a one-line file
        // gives zero rows.
        if (numLines++ == 0)
            out(LogText::join("Skipping header row: ",
                              juce::String(juce::CharPointer_UTF8(line), juce::CharPointer_UTF8(lineEnd))));
        else
            addRow(data, line, lineEnd);

        if (lineEnd == end)
            break;
        // A CR directly followed by LF is consumed as one line end. Trace "h\r\n1,2,3\n": the
        // lines are "h" and "1,2,3", then an empty last line starts at end, so numLines is 3 and
        // addRow skips the empty line.
        line = lineEnd + ((*lineEnd == '\r' && lineEnd + 1 != end && lineEnd[1] == '\n') ? 2 : 1);
    }

    // Only data lines with at least three fields become rows, so numRows can be below numLines -
    // 1.
    const int numRows = data.freqReducedClean.size();
    out(LogText::join("Stored raw profile data with ", juce::String(numRows),
                      " frequency points from CSV file with ", juce::String(numLines),
                      " total lines (skipped ", juce::String(1), " header lines)"));

    // The loss step runs only for a non-empty array. Otherwise the loss lists stay empty, maxLoss
    // and avgLoss keep their defaults and every median below comes out 0.
    if (const auto* levels = reference.getArray(); levels != nullptr && !levels->isEmpty())
    {
        // Rows and reference levels are paired by index, so the reference has to list its levels
        // in the same frequency order as the file's rows; surplus entries on either side are
        // ignored.
        const int numPaired = juce::jmin(numRows, levels->size());
        data.leftHearingLossData.ensureStorageAllocated(numPaired);
        data.rightHearingLossData.ensureStorageAllocated(numPaired);
        // maxLoss starts at 0, so a profile whose two-ear losses are all negative reports 0 as its
        // maximum.
        data.maxLoss = 0.0f;
        double sum = 0.0;
        for (int i = 0; i < numPaired; ++i)
        {
            const auto referenceLevel = (float) (double) levels->getReference(i);
            // A loss is the measured level minus the reference level at the same index; for
            // example, 30 dB measured over a 20 dB reference gives 10 dB.
            const float leftLoss = data.leftResultsClean[i] - referenceLevel;
            const float rightLoss = data.rightResultsClean[i] - referenceLevel;
            data.leftHearingLossData.add(leftLoss);
            data.rightHearingLossData.add(rightLoss);

            const float twoEarLoss = meanOf(rightLoss, leftLoss);
            data.maxLoss = juce::jmax(twoEarLoss, data.maxLoss);
            sum += twoEarLoss;
        }

        // With no data rows numPaired is 0, and avgLoss keeps its default instead of being divided
        // by zero.
        if (numPaired >= 1)
            data.avgLoss = (float) (sum / numPaired);
        out(LogText::join("Calculated hearing loss data with ", juce::String(data.leftHearingLossData.size()),
                          " points"));
    }

    juce::Array<float> low, mid, high, critical;
    // Without a reference both loss lists are empty, so this is 0 and the loop below is skipped.
    const int numWithLoss =
        juce::jmin(numRows, data.leftHearingLossData.size(), data.rightHearingLossData.size());
    for (auto* range : {&low, &mid, &high, &critical})
        range->ensureStorageAllocated(numWithLoss);
    for (int i = 0; i < numWithLoss; ++i)
    {
        const float frequency = data.freqReducedClean[i];
        const float twoEarLoss = meanOf(data.rightHearingLossData[i], data.leftHearingLossData[i]);
        // Low, mid and high split 20 Hz to 20 kHz without overlap (250 Hz counts as low, 2000 Hz
        // as mid). The critical range of 500 to 4000 Hz overlaps mid and high, so one point can
        // land in two lists. Frequencies outside 20 Hz to 20 kHz, or parsed as 0, fall in no
        // range.
        if (frequency >= 20.0f && frequency <= 250.0f)
            low.add(twoEarLoss);
        if (frequency > 250.0f && frequency <= 2000.0f)
            mid.add(twoEarLoss);
        if (frequency > 2000.0f && frequency <= 20000.0f)
            high.add(twoEarLoss);
        if (frequency >= 500.0f && frequency <= 4000.0f)
            critical.add(twoEarLoss);
    }

    // calculateMedian sorts its argument in place, which is why these local lists are used instead
    // of the stored loss lists.
    data.medianLossLowRange = HearingProfileUtilities::calculateMedian(low);
    data.medianLossMidRange = HearingProfileUtilities::calculateMedian(mid);
    data.medianLossHighRange = HearingProfileUtilities::calculateMedian(high);
    data.medianLossCriticalRange = HearingProfileUtilities::calculateMedian(critical);

    // The reading does not set name, path, category, category directory or drive, so these lines
    // show those fields as HearingProfileData starts them; processHearingProfile logs the filled
    // values later.
    out(LogText::join("Profile metrics: ", data.name));
    out(LogText::join("  Profile path: ", data.profilePath));
    out(LogText::join("  Low range loss: ", NumberText::general(data.medianLossLowRange), " dB"));
    out(LogText::join("  Mid range loss: ", NumberText::general(data.medianLossMidRange), " dB"));
    out(LogText::join("  High range loss: ", NumberText::general(data.medianLossHighRange), " dB"));
    out(LogText::join("  Critical range loss: ", NumberText::general(data.medianLossCriticalRange), " dB"));
    out(LogText::join("  Maximum loss: ", NumberText::general(data.maxLoss), " dB"));
    out(LogText::join("  Average loss: ", NumberText::general(data.avgLoss), " dB"));
    out(LogText::join("  Limiter category: ", juce::String(data.limiterCategory)));
    out(LogText::join("  Limiter category dir: ", data.limiterCategoryDir));
    out(LogText::join("  Drive value: ", NumberText::general(data.driveValue)));
    out(LogText::join("  Frequency points: ", juce::String(data.freqReducedClean.size())));
    out(LogText::join("  Right ear data points: ", juce::String(data.rightResultsClean.size())));
    out(LogText::join("  Left ear data points: ", juce::String(data.leftResultsClean.size())));
    out(LogText::join("  Left hearing loss data points: ", juce::String(data.leftHearingLossData.size())));
    out(LogText::join("  Right hearing loss data points: ", juce::String(data.rightHearingLossData.size())));
    return data;
}

// The category of a file's critical-range median, as calculateLimiterCategory gives it once the file
// has been read.
int categoryOfReading(const HearingProfileData& reading, const LineLog& out)
{
    const float loss = reading.medianLossCriticalRange;
    const int category = HearingProfileUtilities::getLimiterCategoryForLoss(loss);
    out(LogText::join("Selected limiter category: ", juce::String(category), " for median hearing loss of ",
                      NumberText::general(loss), " dB in the critical range"));
    return category;
}

// What calculateDriveValue does with the category's limiter preset, its lines going to `out`.
float driveValueFor(int category, float criticalRangeLoss,
                    const HearingProfileUtilities::LimiterPreset& preset, juce::String* report,
                    const LineLog& out)
{
    // The row comes from the category handed in, not from the loss, so a loss outside that
    // category's range is clamped to one end of its drive range.
    const auto& row = rowForCategory(category);
    const juce::String folder = row.folder;
    out(LogText::join("Looking for limiter preset: ",
                      HearingProfileUtilities::getLimiterPresetName(category)));

    const auto& foundName = preset.name;
    out(LogText::join("Using limiter category directory: ", folder));
    // A missing name or drive returns 0 before the report is written, so *report keeps whatever it
    // held.
    if (foundName.isEmpty())
    {
        out(LogText::join("FATAL ERROR: Could not find the required limiter preset: ",
                          HearingProfileUtilities::getLimiterPresetName(category)));
        return 0.0f;
    }

    out(LogText::join("Found limiter preset: ", foundName));
    const auto& driveText = preset.driveText;
    if (driveText.isEmpty())
    {
        out(LogText::join("FATAL ERROR: Selected preset '", foundName, "' does not have a drive parameter"));
        return 0.0f;
    }

    const auto presetDrive = parametervalue::toFloat(driveText);
    out(LogText::join("Found drive value in preset: ", NumberText::fixed(presetDrive, 2), " dB"));

    // Example, category 1 with a 4.5 dB critical loss: position (4.5 - 0) / 9 = 0.5 and calculated
    // drive 3.5 * 0.5 + 0 = 1.75 dB. A preset drive of 2 dB is larger, so 2 dB is returned.
    const float rawPosition = (criticalRangeLoss - row.positionBase) / row.positionSpan;
    const float position = rawPosition < 0.0f ? 0.0f : (rawPosition > 1.0f ? 1.0f : rawPosition);
    const float calculatedDrive = (row.driveHigh - row.driveLow) * position + row.driveLow;
    // Ties go to the preset value; the calculated drive wins only when it is strictly larger.
    const bool useCalculated = calculatedDrive > presetDrive;
    const float result = useCalculated ? calculatedDrive : presetDrive;

    const juce::StringArray lines{
        LogText::join("  Limiter category: ", juce::String(category), " (", folder, ")"),
        LogText::join("  Critical range loss: ", NumberText::fixed(criticalRangeLoss, 1), " dB"),
        LogText::join("  Drive range for category: ", NumberText::fixed(row.driveLow, 1), "-",
                      NumberText::fixed(row.driveHigh, 1), " dB"),
        LogText::join("  Position in range: ", NumberText::fixed(position, 2), " (",
                      NumberText::fixed(position * 100.0f, 4), "%)"),
        LogText::join("  Calculated drive: ", NumberText::fixed(calculatedDrive, 1), " dB"),
        LogText::join("  Preset drive value: ", NumberText::fixed(presetDrive, 1), " dB"),
        LogText::join("  Final drive value: ", NumberText::fixed(result, 1), " dB (",
                      (useCalculated ? "using calculated" : "using preset"), ")"),
    };
    // The report holds just these summary lines, joined with newlines, without the lookup messages
    // logged above.
    out.all(lines);
    if (report != nullptr)
        *report = joinLines(lines);

    return result;
}
} // namespace

HearingProfileData HearingProfileUtilities::readProfile(const juce::File& profileFile,
                                                        const juce::var& referenceCurve)
{
    // With a null keep list the lines go only to the logger.
    return readAndAnalyse(profileFile, referenceCurve, LineLog(nullptr));
}

float HearingProfileUtilities::calculateMedian(juce::Array<float>& values)
{
    const int count = values.size();
    if (count == 0)
        return 0.0f;

    // NaN sorts last, so the ordering stays strict even if one slips in.
    std::sort(values.begin(), values.end(),
              [](float a, float b) { return std::isnan(b) ? !std::isnan(a) : a < b; });

    // An odd count takes the middle element and an even count averages the two middle ones; for
    // example, {3, 1, 4, 2} sorts to 1, 2, 3, 4 and gives 2.5.
    if (count % 2 == 1)
        return values[count / 2];
    return meanOf(values[count / 2 - 1], values[count / 2]);
}

int HearingProfileUtilities::getLimiterCategoryForLoss(float criticalRangeLoss)
{
    // A NaN loss fails every comparison and lands in category 4.
    if (criticalRangeLoss < 9.0f)
        return 1;
    if (criticalRangeLoss < 14.0f)
        return 2;
    if (criticalRangeLoss < 19.0f)
        return 3;
    return 4;
}

juce::String HearingProfileUtilities::getLimiterCategoryDir(int category)
{
    return rowForCategory(category).folder;
}

juce::String HearingProfileUtilities::getLimiterPresetName(int category)
{
    // The number is written as given even when the directory falls back: 2 gives
    // "4-7dBCorr/2_Zeros_SizeIn", while 7 gives "0-3dBCorr/7_Zeros_SizeIn".
    return getLimiterCategoryDir(category) + "/" + juce::String(category) + "_" + "Zeros_SizeIn";
}

int HearingProfileUtilities::calculateLimiterCategory(const juce::File& profileFile,
                                                      const juce::var& referenceCurve)
{
    // This reads and analyses the whole file; processHearingProfile instead calls
    // categoryOfReading on the reading it already has.
    return categoryOfReading(readProfile(profileFile, referenceCurve), LineLog(nullptr));
}

float HearingProfileUtilities::calculateDriveValue(int category, float criticalRangeLoss,
                                                   const LimiterPreset& limiterPreset, juce::String* report)
{
    return driveValueFor(category, criticalRangeLoss, limiterPreset, report, LineLog(nullptr));
}

juce::String HearingProfileUtilities::getProfilePathForFile(const juce::File& profileFile)
{
    const auto fullPath = profileFile.getFullPathName();
    juce::String result = profileFile.getFileNameWithoutExtension();
    // Markers are tried in this order and the first one the path contains wins, so "lib/profile/"
    // is preferred to the shorter "profile/" inside it. The text after that marker's last
    // occurrence is kept; ".../lib/profile/User/Default/a.csv" gives "User/Default/a.csv" here.
    for (const auto* marker : {"lib/profile/", "lib\\profile\\", "profile/", "profile\\"})
    {
        if (fullPath.contains(marker))
        {
            result = fullPath.fromLastOccurrenceOf(marker, false, false);
            break;
        }
    }

    // This matters only for the marker branch, since the fallback name has no extension. The test
    // ignores case, so ".CSV" is dropped too.
    if (result.endsWithIgnoreCase(".csv"))
        result = result.dropLastCharacters(4);
    return result;
}

HearingProfileData
HearingProfileUtilities::processHearingProfile(const juce::File& profileFile, const juce::String& displayName,
                                               std::function<void(const juce::String&)> progressCallback,
                                               const AnalysisInputs& inputs, juce::StringArray* loggedLines)
{
    const LineLog out(loggedLines);
    out(LogText::join("Processing hearing profile: ", profileFile.getFullPathName()));
    if (progressCallback)
        progressCallback("Analyzing hearing profile...");

    juce::StringArray readingLines;
    auto profile = readAndAnalyse(profileFile, inputs.referenceCurve, LineLog(&readingLines));
    // loggedLines receives the reading's lines right after the processing line. The category step
    // below sends them through out again, so they are logged and kept a second time.
    if (loggedLines != nullptr)
        loggedLines->addArray(readingLines);
    profile.name = displayName.isNotEmpty() ? displayName : profileFile.getFileNameWithoutExtension();
    profile.profilePath = getProfilePathForFile(profileFile);

    out(LogText::join("Profile metrics: ", profile.name));
    out(LogText::join("  Low range loss: ", NumberText::fixed(profile.medianLossLowRange, 1), " dB"));
    out(LogText::join("  Mid range loss: ", NumberText::fixed(profile.medianLossMidRange, 1), " dB"));
    out(LogText::join("  High range loss: ", NumberText::fixed(profile.medianLossHighRange, 1), " dB"));
    out(LogText::join("  Critical range loss: ", NumberText::fixed(profile.medianLossCriticalRange, 1),
                      " dB"));
    out(LogText::join("  Maximum loss: ", NumberText::fixed(profile.maxLoss, 1), " dB"));

    // The category comes from the reading above: the file is read once. The log still shows what
    // working out the category from the file gives, the reading's lines included.
    out.all(readingLines);
    // categoryOfReading returns 1 to 4, so the preset index below stays within the four presets.
    profile.limiterCategory = categoryOfReading(profile, out);
    profile.limiterCategoryDir = getLimiterCategoryDir(profile.limiterCategory);
    out(LogText::join("Selected limiter category: ", juce::String(profile.limiterCategory), " (",
                      profile.limiterCategoryDir, ")"));

    juce::String report;
    profile.driveValue =
        driveValueFor(profile.limiterCategory, profile.medianLossCriticalRange,
                      inputs.limiterPresets[(size_t) (profile.limiterCategory - 1)], &report, out);
    profile.driveAnalysisDetails = report;

    // driveValueFor has already sent the report lines through out. With a callback they also go to
    // it as one block; without one they are logged once more, line by line, under this heading.
    if (progressCallback)
    {
        progressCallback("Detailed Limiter Drive Analysis:\n" + report);
    }
    else
    {
        out("Detailed Limiter Drive Analysis:");
        out.all(juce::StringArray::fromLines(report));
    }

    out(LogText::join("Final drive value for profile '", profile.name,
                      "': ", NumberText::fixed(profile.driveValue, 2), " dB"));
    return profile;
}

juce::File HearingProfileUtilities::getSharedDataDirectory()
{
    // Worker threads may ask at the same time; a folder another thread is creating counts as created.
    const auto sharedFolder = platform::getSharedDataFolder();
    platform::createFolderTree(sharedFolder);

    // createFolderTree is asked for each full subfolder path, which takes care of missing parents.
    // No result is checked, and the folder is returned whether or not creation worked.
    for (const auto* subfolder : {"lib/profile/Server/account", "lib/profile/User/Default",
                                  "preset/Kavo/full/User/AUTO", "preset/Eq", "preset/Limiter"})
        platform::createFolderTree(sharedFolder.getChildFile(subfolder));

    return sharedFolder;
}
