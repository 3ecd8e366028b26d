/*
 * Pulls a DRIVE value, an explanation and "category:name" selections out of a model's answer,
 * trying up to three sources in turn. read takes a structured tool-call result first. Only if that
 * yields no selections does it scan the text's SELECTIONS: block, and only if that also yields
 * none does it search the text for each "category:" pattern. The text sources use an answer with
 * plain line ends and minus signs, with list and bold markers stripped per line. Every drive,
 * whether from a var or from text, must be one finite number within minimumDrive to maximumDrive.
 */
#include "ai/PresetAnswerReader.h"

#include <cmath>

namespace PresetAnswerReader
{
namespace
{
constexpr juce::juce_wchar minusSign = 0x2212;
constexpr juce::juce_wchar bulletSign = 0x2022;

void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

// At most one mark is dropped, so "Warm Tube." becomes "Warm Tube" and "Warm.." becomes "Warm.".
juce::String withoutOneTrailingMark(const juce::String& name)
{
    return name.endsWithChar(',') || name.endsWithChar('.') ? name.dropLastCharacters(1) : name;
}

// Answers come with CRLF line ends and a typographic minus as often as without: both are read as the
// plain forms, so a blank line ends a block and "\u2212" 3 dB stays negative.
juce::String withPlainLineEndsAndMinus(const juce::String& text)
{
    return text.replace("\r\n", "\n").replaceCharacter('\r', '\n').replaceCharacter(minusSign, '-');
}

// Bullet markers are two characters long, and numbered markers are the digits plus two, so "12) x"
// gives 4. A lone "-" or "12." fails because the character after the marker is the string's end,
// not whitespace.
bool startsWithListMarker(const juce::String& line, int& markerLength)
{
    const auto first = line[0];
    if ((first == '-' || first == '*' || first == '+' || first == bulletSign) &&
        juce::CharacterFunctions::isWhitespace(line[1]))
    {
        markerLength = 2;
        return true;
    }

    int digits = 0;
    while (juce::CharacterFunctions::isDigit(line[digits]))
        ++digits;
    if (digits > 0 && (line[digits] == '.' || line[digits] == ')') &&
        juce::CharacterFunctions::isWhitespace(line[digits + 1]))
    {
        markerLength = digits + 2;
        return true;
    }
    return false;
}

// A model writes its choices as Markdown as often as plainly: "- base: X", "1. base: X", "**base:** X" and
// "**base**: X" all read as "base: X". Only a list marker at the start and bold markers around the text
// before the first colon are removed; anything else stays as written.
juce::String withoutListAndBoldMarkers(const juce::String& rawLine)
{
    auto line = rawLine.trimStart();
    int markerLength = 0;
    if (startsWithListMarker(line, markerLength))
        line = line.substring(markerLength).trimStart();

    // For "**base:** X" the colon lies inside the bold, so the closing "**" leads the rest and is
    // removed from it. For "**base**: X" the closing "**" ends the category and is removed there.
    // Both give "base: X". With no closing marker at either place, the line is returned unchanged.
    for (const juce::String bold : {"**", "__"})
    {
        if (!line.startsWith(bold))
            continue;
        const int colon = line.indexOfChar(':');
        if (colon < 0)
            break;
        auto category = line.substring(bold.length(), colon).trim();
        auto rest = line.substring(colon + 1);
        if (category.endsWith(bold))
            category = category.dropLastCharacters(bold.length()).trim();
        else if (rest.startsWith(bold))
            rest = rest.substring(bold.length());
        else
            break;
        return category + ":" + rest;
    }
    return line;
}

juce::String withoutListAndBoldMarkersPerLine(const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines(text);
    for (auto& line : lines)
        line = withoutListAndBoldMarkers(line);
    return lines.joinIntoString("\n");
}

juce::String lineFrom(const juce::String& text, int start)
{
    const int end = text.indexOfChar(start, '\n');
    return text.substring(start, end < 0 ? text.length() : end);
}

bool isInRange(double value)
{
    return std::isfinite(value) && value >= (double) minimumDrive && value <= (double) maximumDrive;
}

// When the value is rejected, reading.drive keeps what it already held. driveNote records the
// offered text and the range, with the bounds printed as whole numbers.
void takeDrive(Reading& reading, const std::optional<float>& drive, const juce::String& offered)
{
    if (drive.has_value())
    {
        reading.drive = *drive;
        log("AI set DRIVE to: " + juce::String(*drive));
        return;
    }

    reading.driveNote = "The AI's DRIVE \"" + offered.trim() + "\" is not one number from " +
                        juce::String((int) minimumDrive) + " to " + juce::String((int) maximumDrive) +
                        " dB, so the preset keeps " + juce::String(reading.drive) + " dB.";
    log("WARNING: " + reading.driveNote);
}

// A result that is not an object is ignored. Only properties named exactly like a category are
// read, in the order of categories, and each value is turned into a string.
void readToolResult(Reading& reading, const juce::var& toolCallResult, const juce::StringArray& categories)
{
    const auto* object = toolCallResult.getDynamicObject();
    if (object == nullptr)
        return;

    if (object->hasProperty("drive"))
    {
        const auto value = object->getProperty("drive");
        takeDrive(reading, parseDriveValue(value), value.toString());
    }
    if (object->hasProperty("explanation"))
        reading.explanation = object->getProperty("explanation").toString();

    for (const auto& category : categories)
    {
        if (!object->hasProperty(category))
            continue;
        const auto name = object->getProperty(category).toString();
        reading.selections.add(category + ":" + name);
        log("  " + category + ": " + name);
    }
}

void readSelectionsBlock(Reading& reading, const juce::String& answer)
{
    log("No function call results, parsing AI response text directly");

    // The offsets 11, 12 and 13 used below are the lengths of "SELECTIONS:", "EXPLANATION:" and
    // "EXPLANATION2:". Only SELECTIONS is searched without regard to case.
    const int start = answer.indexOfIgnoreCase("SELECTIONS:");
    if (start < 0)
        return;

    const int plainMarker = answer.indexOf(start, "EXPLANATION:");
    const int numberedMarker = answer.indexOf(start, "EXPLANATION2:");
    int end = -1;
    // Whichever explanation marker comes first ends the block, and everything after it becomes the
    // explanation. With neither marker, the block ends at the first blank line or at the end of
    // the answer.
    if (plainMarker >= 0 && (numberedMarker < 0 || plainMarker < numberedMarker))
    {
        end = plainMarker;
        reading.explanation = answer.substring(plainMarker + 12).trim();
    }
    else if (numberedMarker >= 0)
    {
        end = numberedMarker;
        reading.explanation = answer.substring(numberedMarker + 13).trim();
    }
    else
    {
        end = answer.indexOf(start, "\n\n");
        if (end < 0)
            end = answer.length();
    }

    juce::StringArray lines;
    lines.addLines(answer.substring(start + 11, end).trim());
    for (const auto& rawLine : lines)
    {
        const auto line = withoutListAndBoldMarkers(rawLine).trim();
        const int colon = line.indexOfChar(':');
        // colon < 1 skips lines with no colon and lines that start with one.
        if (line.isEmpty() || colon < 1)
            continue;

        const auto category = line.substring(0, colon).trim();
        const auto name = withoutOneTrailingMark(line.substring(colon + 1).trim());
        if (category.isNotEmpty() && name.isNotEmpty())
            reading.selections.add(category + ":" + name);
    }
}

// The drive is taken only if the rest of its line holds a digit, so "DRIVE: unchanged" leaves both
// drive and driveNote untouched. Each category uses its first case-insensitive match, and the
// selection is stored with the category spelled as given rather than as written in the answer.
void searchPatterns(Reading& reading, const juce::String& writtenAnswer, const juce::StringArray& categories)
{
    log("No selections found in SELECTIONS block, trying direct pattern matching");
    const auto answer = withoutListAndBoldMarkersPerLine(writtenAnswer);

    const int drive = answer.indexOfIgnoreCase("drive:");
    if (drive >= 0)
    {
        const auto offered = lineFrom(answer, drive + 6).trim();
        if (offered.containsAnyOf("0123456789"))
            takeDrive(reading, parseDriveText(offered), offered);
    }

    for (const auto& category : categories)
    {
        const int found = answer.indexOfIgnoreCase(category + ":");
        if (found < 0)
            continue;
        const auto line = lineFrom(answer, found).trim();
        const auto name = withoutOneTrailingMark(line.fromFirstOccurrenceOf(":", false, false).trim());
        if (name.isNotEmpty())
            reading.selections.add(category + ":" + name);
    }
}
} // namespace

// Collects runs of digits and points, and rejects at once on a minus directly before a digit. So
// "6 dB" gives 6, "6-8" is rejected, and "6 to 8 dB" is rejected because it yields two numbers.
std::optional<float> parseDriveText(const juce::String& text)
{
    juce::StringArray numbers;
    juce::String current;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (juce::CharacterFunctions::isDigit(c) || c == '.')
        {
            current += juce::String::charToString(c);
            continue;
        }
        if (current.isNotEmpty())
            numbers.add(current);
        current.clear();
        if ((c == '-' || c == minusSign) && juce::CharacterFunctions::isDigit(*p))
            return std::nullopt; // a negative number is outside the range
    }
    if (current.isNotEmpty())
        numbers.add(current);

    // "dB." after a number leaves a lone point behind; it is no number of its own.
    numbers.removeString(".");
    if (numbers.size() != 1)
        return std::nullopt;

    auto number = numbers[0];
    if (number.endsWithChar('.'))
        number = number.dropLastCharacters(1);
    // Rejects a number with a second point, such as "1.2.3", and a run of points with no digit.
    if (number.indexOfChar('.') != number.lastIndexOfChar('.') || !number.containsAnyOf("0123456789"))
        return std::nullopt;

    const double value = number.getDoubleValue();
    if (!isInRange(value))
        return std::nullopt;
    return (float) value;
}

// Numeric values are range-checked directly, and strings go through parseDriveText, so "7 dB"
// gives 7. Any other kind of value gives no drive.
std::optional<float> parseDriveValue(const juce::var& value)
{
    if (value.isInt() || value.isInt64() || value.isDouble())
    {
        const double number = (double) value;
        return isInRange(number) ? std::optional<float>((float) number) : std::nullopt;
    }
    if (value.isString())
        return parseDriveText(value.toString());
    return std::nullopt;
}

// A later source can replace a drive set by an earlier one whenever the earlier source produced no
// selections.
Reading read(const juce::String& answerText, const juce::var& toolCallResult,
             const juce::StringArray& categories)
{
    Reading reading;
    const auto answer = withPlainLineEndsAndMinus(answerText);
    readToolResult(reading, toolCallResult, categories);
    if (reading.selections.isEmpty())
        readSelectionsBlock(reading, answer);
    if (reading.selections.isEmpty())
        searchPatterns(reading, answer, categories);
    return reading;
}
} // namespace PresetAnswerReader
