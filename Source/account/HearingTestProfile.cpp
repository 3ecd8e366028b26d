/*
 * Turns a clean-data answer into the text of a hearing-profile CSV and writes it into the account
 * folder. rowsFromCleanData merges the points per frequency and formats each number with
 * formatNumber. profileCsvText adds the header and converts line ends to CR LF. profileFileForTest
 * picks a target file, and writeProfileFile replaces that file as a whole.
 */
#include "account/HearingTestProfile.h"

#include "platform/PlatformPaths.h"
#include "platform/TextFileReplacement.h"

#include <charconv>
#include <cmath>
#include <map>
#include <utility>

namespace hearingtests
{
namespace
{
const juce::Identifier frequencyKey("frequency"), levelKey("heard_db"), earKey("ear");

// Turns every LF that does not already follow a CR into CR LF.
juce::String withCrLfLineEnds(const juce::String& text)
{
    juce::String result;
    // This only reserves capacity: the original bytes plus one eighth of the character count as
    // room for the added CRs.
    result.preallocateBytes(text.getNumBytesAsUTF8() + (size_t) text.length() / 8 + 16);
    juce::juce_wchar previous = 0;
    for (const auto character : text)
    {
        if (character == '\n' && previous != '\r')
            result << '\r';
        result += character;
        previous = character;
    }
    return result;
}
} // namespace

juce::String formatNumber(double value)
{
    // std::to_chars ignores the locale; "general" with a precision is the %g form.
    char buffer[32] = {};
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer) - 1, value, std::chars_format::general, 6);
    if (result.ec != std::errc())
        return "0";
    return juce::String(buffer, (size_t) (result.ptr - buffer));
}

std::optional<juce::String> rowsFromCleanData(const juce::var& answer)
{
    const auto* points = answer.getArray();
    if (points == nullptr)
        return std::nullopt;

    // Because std::map orders its keys, the rows come out in ascending frequency order whatever
    // order the points arrive in.
    std::map<double, std::pair<double, double>> rows; // frequency -> (right, left)
    for (const auto& point : *points)
    {
        const auto* object = point.getDynamicObject();
        if (object == nullptr || !object->hasProperty(frequencyKey) || !object->hasProperty(levelKey) ||
            !object->hasProperty(earKey))
            continue;

        const auto frequency = (double) object->getProperty(frequencyKey);
        // A NaN frequency has no place in an ordered map: it would break the row order for every point.
        if (std::isnan(frequency))
            continue;

        const auto level = (double) object->getProperty(levelKey);
        const auto ear = object->getProperty(earKey).toString();

        // try_emplace creates a row at (0, 0) only if the frequency is new. For example, the
        // points (1000, right, 20), (500, left, 15) and (1000, left, 25) give
        // "500,0,15\n1000,20,25\n".
        auto& row = rows.try_emplace(frequency, 0.0, 0.0).first->second;
        if (ear == "right")
            row.first = level;
        else if (ear == "left")
            row.second = level;
    }

    juce::String text;
    for (const auto& [frequency, levels] : rows)
        text << formatNumber(frequency) << ',' << formatNumber(levels.first) << ','
             << formatNumber(levels.second) << '\n';
    return text;
}

juce::String profileCsvText(const juce::String& rows)
{
    return withCrLfLineEnds(juce::String(profileCsvHeader) + "\n" + rows);
}

juce::File profileFileForTest(const juce::File& accountFolder, const juce::String& testName)
{
    // Without an account folder, no file is offered, and writeProfileFile then refuses the invalid
    // File.
    if (accountFolder == juce::File())
        return {};

    const auto file = accountFolder.getChildFile(platform::makeSafeFileName(testName) + ".csv");
    // This check rejects any made-up name that would resolve outside the folder, or into a
    // subfolder of it.
    if (file.getParentDirectory() != accountFolder)
        return {};
    return file;
}

bool writeProfileFile(const juce::File& target, const juce::String& csvText)
{
    if (target == juce::File())
        return false;
    // Only the written outcome counts as success. Every other outcome reports false.
    return platform::replaceFileWithText(target, csvText) == platform::ReplaceOutcome::written;
}
} // namespace hearingtests
