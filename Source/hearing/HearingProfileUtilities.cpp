#include "hearing/HearingProfileUtilities.h"

#include "app/AppState.h"
#include "platform/PlatformPaths.h"
#include "platform/RegularFileReader.h"
#include "presets/ParameterValue.h"

#include <algorithm>
#include <cmath>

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
    explicit LineLog(juce::StringArray* keptLines) : kept(keptLines) {}

    void operator()(const juce::String& line) const
    {
        log(line);
        if (kept != nullptr)
            kept->add(line);
    }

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

const LimiterCategoryRow& rowForCategory(int category)
{
    if (category < 1 || category > 4)
        return limiterCategories[0];
    return limiterCategories[category - 1];
}

// A field's number: leading blanks skipped, parsing stops at the first character that cannot continue
// a number, no number gives 0. "nan", "inf" and values beyond float range also give 0: they are not
// levels, and a NaN would break the ordering the medians rely on.
float parseLevel(const juce::String& field)
{
    return parametervalue::toFloat(field);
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
HearingProfileData readAndAnalyse(const juce::File& profileFile, const LineLog& out)
{
    HearingProfileData data;
    if (!profileFile.existsAsFile())
    {
        out("Error: Profile file does not exist: " + profileFile.getFullPathName());
        return data;
    }

    const auto read = platform::readRegularFile(profileFile, HearingProfileUtilities::maxProfileFileBytes);
    if (!read.succeeded())
    {
        out("Error: Cannot read profile file " + profileFile.getFullPathName() + ": " + read.reason);
        return data;
    }

    const auto lines = juce::StringArray::fromLines(read.asText());
    if (!lines.isEmpty())
        out("Skipping header row: " + lines[0]);

    for (int i = 1; i < lines.size(); ++i)
    {
        const auto line = lines[i].trim();
        if (line.isEmpty())
            continue;

        juce::StringArray fields;
        fields.addTokens(line, ",", "");
        if (fields.size() < 3)
            continue;

        data.freqReducedClean.add(parseLevel(fields[0]));
        data.rightResultsClean.add(parseLevel(fields[1]));
        data.leftResultsClean.add(parseLevel(fields[2]));
    }

    const int numRows = data.freqReducedClean.size();
    out("Stored raw profile data with " + juce::String(numRows) + " frequency points from CSV file with " +
        juce::String(lines.size()) + " total lines (skipped " + juce::String(1) + " header lines)");

    const auto reference = AppState::getInstance().getReferenceCurve();
    if (const auto* levels = reference.getArray(); levels != nullptr && !levels->isEmpty())
    {
        const int numPaired = juce::jmin(numRows, levels->size());
        data.maxLoss = 0.0f;
        double sum = 0.0;
        for (int i = 0; i < numPaired; ++i)
        {
            const auto referenceLevel = (float) (double) levels->getReference(i);
            const float leftLoss = data.leftResultsClean[i] - referenceLevel;
            const float rightLoss = data.rightResultsClean[i] - referenceLevel;
            data.leftHearingLossData.add(leftLoss);
            data.rightHearingLossData.add(rightLoss);

            const float twoEarLoss = meanOf(rightLoss, leftLoss);
            data.maxLoss = juce::jmax(twoEarLoss, data.maxLoss);
            sum += twoEarLoss;
        }

        if (numPaired >= 1)
            data.avgLoss = (float) (sum / numPaired);
        out("Calculated hearing loss data with " + juce::String(data.leftHearingLossData.size()) + " points");
    }

    juce::Array<float> low, mid, high, critical;
    const int numWithLoss =
        juce::jmin(numRows, data.leftHearingLossData.size(), data.rightHearingLossData.size());
    for (int i = 0; i < numWithLoss; ++i)
    {
        const float frequency = data.freqReducedClean[i];
        const float twoEarLoss = meanOf(data.rightHearingLossData[i], data.leftHearingLossData[i]);
        if (frequency >= 20.0f && frequency <= 250.0f)
            low.add(twoEarLoss);
        if (frequency > 250.0f && frequency <= 2000.0f)
            mid.add(twoEarLoss);
        if (frequency > 2000.0f && frequency <= 20000.0f)
            high.add(twoEarLoss);
        if (frequency >= 500.0f && frequency <= 4000.0f)
            critical.add(twoEarLoss);
    }

    data.medianLossLowRange = HearingProfileUtilities::calculateMedian(low);
    data.medianLossMidRange = HearingProfileUtilities::calculateMedian(mid);
    data.medianLossHighRange = HearingProfileUtilities::calculateMedian(high);
    data.medianLossCriticalRange = HearingProfileUtilities::calculateMedian(critical);

    out("Profile metrics: " + data.name);
    out("  Profile path: " + data.profilePath);
    out("  Low range loss: " + juce::String(data.medianLossLowRange) + " dB");
    out("  Mid range loss: " + juce::String(data.medianLossMidRange) + " dB");
    out("  High range loss: " + juce::String(data.medianLossHighRange) + " dB");
    out("  Critical range loss: " + juce::String(data.medianLossCriticalRange) + " dB");
    out("  Maximum loss: " + juce::String(data.maxLoss) + " dB");
    out("  Average loss: " + juce::String(data.avgLoss) + " dB");
    out("  Limiter category: " + juce::String(data.limiterCategory));
    out("  Limiter category dir: " + data.limiterCategoryDir);
    out("  Drive value: " + juce::String(data.driveValue));
    out("  Frequency points: " + juce::String(data.freqReducedClean.size()));
    out("  Right ear data points: " + juce::String(data.rightResultsClean.size()));
    out("  Left ear data points: " + juce::String(data.leftResultsClean.size()));
    out("  Left hearing loss data points: " + juce::String(data.leftHearingLossData.size()));
    out("  Right hearing loss data points: " + juce::String(data.rightHearingLossData.size()));
    return data;
}

// The category of a file's critical-range median, as calculateLimiterCategory gives it once the file
// has been read.
int categoryOfReading(const HearingProfileData& reading, const LineLog& out)
{
    const float loss = reading.medianLossCriticalRange;
    const int category = HearingProfileUtilities::getLimiterCategoryForLoss(loss);
    out("Selected limiter category: " + juce::String(category) + " for median hearing loss of " +
        juce::String(loss) + " dB in the critical range");
    return category;
}

// What calculateDriveValue does, with its lines going to `out`.
float driveValueFor(int category, float criticalRangeLoss, juce::String* report, const LineLog& out)
{
    const auto& row = rowForCategory(category);
    const juce::String folder = row.folder;
    const auto limiterPresetName = folder + "/" + juce::String(category) + "_" + "Zeros_SizeIn";
    out("Looking for limiter preset: " + limiterPresetName);

    auto& state = AppState::getInstance();
    const auto foundName = state.findPresetNameInCategory("limiter", limiterPresetName, {});
    out("Using limiter category directory: " + folder);
    if (foundName.isEmpty())
    {
        out("FATAL ERROR: Could not find the required limiter preset: " + limiterPresetName);
        return 0.0f;
    }

    out("Found limiter preset: " + foundName);
    const auto driveText = state.getPresetParameter("limiter", foundName, "lim_drive");
    if (driveText.isEmpty())
    {
        out("FATAL ERROR: Selected preset '" + foundName + "' does not have a drive parameter");
        return 0.0f;
    }

    const auto presetDrive = parametervalue::toFloat(driveText);
    out("Found drive value in preset: " + juce::String(presetDrive, 2) + " dB");

    const float rawPosition = (criticalRangeLoss - row.positionBase) / row.positionSpan;
    const float position = rawPosition < 0.0f ? 0.0f : (rawPosition > 1.0f ? 1.0f : rawPosition);
    const float calculatedDrive = (row.driveHigh - row.driveLow) * position + row.driveLow;
    const bool useCalculated = calculatedDrive > presetDrive;
    const float result = useCalculated ? calculatedDrive : presetDrive;

    const juce::StringArray lines{
        "  Limiter category: " + juce::String(category) + " (" + folder + ")",
        "  Critical range loss: " + juce::String(criticalRangeLoss, 1) + " dB",
        "  Drive range for category: " + juce::String(row.driveLow, 1) + "-" +
            juce::String(row.driveHigh, 1) + " dB",
        "  Position in range: " + juce::String(position, 2) + " (" + juce::String(position * 100.0f, 4) +
            "%)",
        "  Calculated drive: " + juce::String(calculatedDrive, 1) + " dB",
        "  Preset drive value: " + juce::String(presetDrive, 1) + " dB",
        "  Final drive value: " + juce::String(result, 1) + " dB (" +
            (useCalculated ? "using calculated" : "using preset") + ")",
    };
    out.all(lines);
    if (report != nullptr)
        *report = joinLines(lines);

    return result;
}
} // namespace

HearingProfileData HearingProfileUtilities::readProfile(const juce::File& profileFile)
{
    return readAndAnalyse(profileFile, LineLog(nullptr));
}

float HearingProfileUtilities::calculateMedian(juce::Array<float>& values)
{
    const int count = values.size();
    if (count == 0)
        return 0.0f;

    // NaN sorts last, so the ordering stays strict even if one slips in.
    std::sort(values.begin(), values.end(),
              [](float a, float b) { return std::isnan(b) ? !std::isnan(a) : a < b; });

    if (count % 2 == 1)
        return values[count / 2];
    return meanOf(values[count / 2 - 1], values[count / 2]);
}

int HearingProfileUtilities::getLimiterCategoryForLoss(float criticalRangeLoss)
{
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

int HearingProfileUtilities::calculateLimiterCategory(const juce::File& profileFile)
{
    return categoryOfReading(readProfile(profileFile), LineLog(nullptr));
}

float HearingProfileUtilities::calculateDriveValue(int category, const juce::String& /*presetName*/,
                                                   float /*fallbackDrive*/, float criticalRangeLoss,
                                                   juce::String* report)
{
    return driveValueFor(category, criticalRangeLoss, report, LineLog(nullptr));
}

juce::String HearingProfileUtilities::getProfilePathForFile(const juce::File& profileFile)
{
    const auto fullPath = profileFile.getFullPathName();
    juce::String result = profileFile.getFileNameWithoutExtension();
    for (const auto* marker : {"lib/profile/", "lib\\profile\\", "profile/", "profile\\"})
    {
        if (fullPath.contains(marker))
        {
            result = fullPath.fromLastOccurrenceOf(marker, false, false);
            break;
        }
    }

    if (result.endsWithIgnoreCase(".csv"))
        result = result.dropLastCharacters(4);
    return result;
}

HearingProfileData
HearingProfileUtilities::processHearingProfile(const juce::File& profileFile, const juce::String& displayName,
                                               std::function<void(const juce::String&)> progressCallback,
                                               juce::StringArray* loggedLines)
{
    const LineLog out(loggedLines);
    out("Processing hearing profile: " + profileFile.getFullPathName());
    if (progressCallback)
        progressCallback("Analyzing hearing profile...");

    juce::StringArray readingLines;
    auto profile = readAndAnalyse(profileFile, LineLog(&readingLines));
    if (loggedLines != nullptr)
        loggedLines->addArray(readingLines);
    profile.name = displayName.isNotEmpty() ? displayName : profileFile.getFileNameWithoutExtension();
    profile.profilePath = getProfilePathForFile(profileFile);

    out("Profile metrics: " + profile.name);
    out("  Low range loss: " + juce::String(profile.medianLossLowRange, 1) + " dB");
    out("  Mid range loss: " + juce::String(profile.medianLossMidRange, 1) + " dB");
    out("  High range loss: " + juce::String(profile.medianLossHighRange, 1) + " dB");
    out("  Critical range loss: " + juce::String(profile.medianLossCriticalRange, 1) + " dB");
    out("  Maximum loss: " + juce::String(profile.maxLoss, 1) + " dB");

    // The category comes from the reading above: the file is read once. The log still shows what
    // working out the category from the file gives, the reading's lines included.
    out.all(readingLines);
    profile.limiterCategory = categoryOfReading(profile, out);
    profile.limiterCategoryDir = getLimiterCategoryDir(profile.limiterCategory);
    out("Selected limiter category: " + juce::String(profile.limiterCategory) + " (" +
        profile.limiterCategoryDir + ")");

    juce::String report;
    profile.driveValue =
        driveValueFor(profile.limiterCategory, profile.medianLossCriticalRange, &report, out);
    profile.driveAnalysisDetails = report;

    if (progressCallback)
    {
        progressCallback("Detailed Limiter Drive Analysis:\n" + report);
    }
    else
    {
        out("Detailed Limiter Drive Analysis:");
        out.all(juce::StringArray::fromLines(report));
    }

    out("Final drive value for profile '" + profile.name + "': " + juce::String(profile.driveValue, 2) +
        " dB");
    return profile;
}

juce::File HearingProfileUtilities::getSharedDataDirectory()
{
    // Worker threads may ask at the same time; a folder another thread is creating counts as created.
    const auto sharedFolder = platform::getSharedDataFolder();
    platform::createFolderTree(sharedFolder);

    for (const auto* subfolder : {"lib/profile/Server/account", "lib/profile/User/Default",
                                  "preset/Kavo/full/User/AUTO", "preset/Eq", "preset/Limiter"})
        platform::createFolderTree(sharedFolder.getChildFile(subfolder));

    return sharedFolder;
}
