/*
 * Reads and writes preset files on disk. loadParameters reads a file within the size limit, parses
 * it, and converts its keys when it uses only the old bracket form. savePresetInNewFormat converts
 * any bracket keys, generates the text, turns its line ends into CRLF and replaces the file.
 * convertFile chains the two, taking the preset type from the input path.
 */
#include "presets/PresetFormatConverter.h"

#include "platform/RegularFileReader.h"
#include "platform/TextFileReplacement.h"

#include <algorithm>

namespace
{
void log(const juce::String& message)
{
    juce::Logger::writeToLog("PresetFormatConverter: " + message);
}

bool hasBracketKey(const juce::String& key)
{
    // Both characters anywhere in the key, in any order, count.
    return key.containsChar('[') && key.containsChar(']');
}
bool hasParenthesisKey(const juce::String& key)
{
    return key.containsChar('(') && key.containsChar(')');
}

// Every LF not already preceded by CR becomes CRLF; existing CRLF pairs stay as they are. One pass
// over the bytes (String::replace rescans the text for every line).
juce::String withCrLfLineEnds(const juce::String& text)
{
    // For example, "a\nb\r\nc" gives "a\r\nb\r\nc". A CR is written before each lone LF. The extra
    // reserve is only an initial capacity.
    const auto* bytes = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();
    juce::MemoryOutputStream converted(size + size / 16 + 16);
    size_t runStart = 0;
    for (size_t i = 0; i < size; ++i)
    {
        if (bytes[i] != '\n' || (i > 0 && bytes[i - 1] == '\r'))
            continue;
        converted.write(bytes + runStart, i - runStart);
        converted.write("\r", 1);
        runStart = i; // the LF itself starts the next run
    }
    converted.write(bytes + runStart, size - runStart);
    return converted.toUTF8();
}
} // namespace

PresetParameters PresetFormatConverter::loadParameters(const juce::File& file)
{
    // A missing file and a failed read both give an empty map, the same result as a file with no
    // data lines.
    if (file.getFullPathName().isEmpty() || !file.existsAsFile())
    {
        log("File does not exist: " + file.getFullPathName());
        return {};
    }

    const auto read = platform::readRegularFile(file, maxPresetFileBytes);
    if (!read.succeeded())
    {
        log("Cannot read " + file.getFullPathName() + ": " + read.reason);
        return {};
    }

    const auto parameters = parsePresetContent(read.asText());

    bool anyBracket = false;
    bool anyParenthesis = false;
    for (const auto& entry : parameters)
    {
        anyBracket = anyBracket || hasBracketKey(entry.first);
        anyParenthesis = anyParenthesis || hasParenthesisKey(entry.first);
    }

    // Keys are converted only when none uses parentheses, so a file mixing both forms is returned
    // as parsed.
    if (anyBracket && !anyParenthesis)
    {
        log("Detected old format, converting to new format");
        return convertParameterKeys(parameters);
    }
    return parameters;
}

bool PresetFormatConverter::savePresetInNewFormat(const PresetParameters& parameters,
                                                  const juce::File& outputFile, const juce::String& notes,
                                                  const juce::String& tags, const juce::String& typeId)
{
    // Unlike loading, one bracket key is enough here. convertParameterKey leaves parenthesis keys
    // as they are, so in a mixed map only the bracket keys change.
    const bool needsConversion = std::any_of(parameters.begin(), parameters.end(),
                                             [](const auto& entry) { return hasBracketKey(entry.first); });
    const auto content = generatePresetContent(
        needsConversion ? convertParameterKeys(parameters) : parameters, notes, tags, typeId);

    const auto folder = outputFile.getParentDirectory();
    // A failed directory creation ends the save before any file is written.
    if (!folder.isDirectory() && !folder.createDirectory().wasOk())
    {
        log("Failed to create directory: " + folder.getFullPathName());
        return false;
    }

    // Any outcome other than written counts as failure.
    if (platform::replaceFileWithText(outputFile, withCrLfLineEnds(content)) !=
        platform::ReplaceOutcome::written)
    {
        log("Failed to save preset: " + outputFile.getFullPathName());
        return false;
    }

    log("Saved preset in new format: " + outputFile.getFullPathName());
    return true;
}

bool PresetFormatConverter::convertFile(const juce::File& inputFile, const juce::File& outputFile)
{
    if (inputFile.getFullPathName().isEmpty() || !inputFile.existsAsFile())
    {
        log("Input file does not exist: " + inputFile.getFullPathName());
        return false;
    }

    const auto parameters = loadParameters(inputFile);
    if (parameters.empty())
    {
        log("Failed to load parameters from: " + inputFile.getFullPathName());
        return false;
    }

    // The path is lowercased so the lowercase folder fragments match whatever case is on disk.
    // Notes and tags are empty and are written as ''.
    const auto typeId = getTypeFromPath(inputFile.getFullPathName().toLowerCase());
    return savePresetInNewFormat(parameters, outputFile, {}, {}, typeId);
}
