#pragma once

#include "presets/PresetUtilities.h"

#include <array>

// The preset file format (YAML-style text with the sections "general:", "data:" and "author:"), its
// reader, and the converter that rewrites old bracket-key preset files in the current format.
// Every log line starts "PresetFormatConverter: ". All functions may run on any thread.
class PresetFormatConverter
{
public:
    PresetFormatConverter() = delete;

    //==============================================================================================
    // Keys and types

    // Preset type id of a preset file path, from the first known sub-preset folder it contains
    // ("/sub/mbe/lrl/" gives "lr_l"); "full" when none. Case-sensitive: pass the path lowered.
    static juce::String getTypeFromPath(const juce::String& path);

    // The parenthesis form of one key ("band_param[cr][0][2]" gives "band_param(cr.B0.P2)"); keys of
    // other families, keys already converted and keys with too few indexes come back unchanged.
    static juce::String convertParameterKey(const juce::String& key);

    // Every key converted; when two keys convert to the same key, the later one in key order wins.
    static PresetParameters convertParameterKeys(const PresetParameters& parameters);

    // The texts between each "[" and the next "]", in order.
    static juce::StringArray extractBracketIndices(const juce::String& key);

    //==============================================================================================
    // File content

    // Effect defaults by effect (in PresetUtilities::convolutionEffectNames order) and parameter.
    static constexpr std::array<std::array<double, PresetUtilities::numEffectParameters>, 6>
        convolutionEffectDefaults{{
            {0.5, 0.15, 0.0, 0.375, 0.5, 0.0, 0.0, 0.0},
            {0.5, 0.548455, 0.333333, 0.2, 0.0, 0.0, 0.5, 0.823304},
            {0.35, 0.3, 0.1, 0.85, 0.2, 0.0, 0.5, 0.823304},
            {0.4, 0.548455, 0.5, 0.148936, 0.333333, 0.5, 0.0, 0.0},
            {0.0, 0.548455, 0.230769, 0.142857, 0.333333, 1.0, 0.0, 0.0},
            {0.25, 0.3125, 0.5, 0.60206, 0.333333, 0.69918, 0.0, 0.0},
        }};

    // "cnv_glob_on" and the 416 convolution keys with their defaults (parenthesis form).
    static PresetParameters buildDefaultConvolutionParameters();
    inline static const PresetParameters defaultConvolutionParameters = buildDefaultConvolutionParameters();

    // The same defaults as data lines ("  key: value\n"), effect keys quoted as in a file.
    static juce::String getDefaultConvolutionYaml();

    // The whole file text (LF line ends). Keys are looked up in parenthesis form only; the data lines
    // follow the key list of the type ("full": all full-preset keys the map holds plus convolution
    // defaults; a sub-preset type: every key of its list, missing ones from its defaults).
    static juce::String generatePresetContent(const PresetParameters& parameters, const juce::String& notes,
                                              const juce::String& tags, const juce::String& typeId);

    // The entries of the data section. Accepts LF, CRLF and CR line ends.
    static PresetParameters parsePresetContent(const juce::String& content);

    // "'" + key + "'" when the key holds a comma, else the key.
    static juce::String quoteKeyIfNeeded(const juce::String& key);

    // A free text (tags, notes) as a single-quoted value on one line: a quote is doubled and each
    // line break becomes a blank, so a user's text can neither end the value early nor add a line.
    static juce::String quoteText(const juce::String& text);

    // The reverse of quoteText for a text between single quotes ("'I''d'" gives "I'd"); a text that is
    // not single-quoted comes back unchanged.
    static juce::String unquoteText(const juce::String& quoted);

    //==============================================================================================
    // Converting files

    // Rewrites an old preset file in the current format (CRLF line ends). True when written; on
    // failure an existing output file stays as it was.
    static bool convertFile(const juce::File& inputFile, const juce::File& outputFile);

    // Preset files are tens of kilobytes; a larger file is refused, never read whole.
    static constexpr juce::int64 maxPresetFileBytes = 64 << 20;

    // The data section of a file, converted to parenthesis keys when the file is in the old format;
    // empty when the file is missing, not a regular file, too large or unreadable.
    static PresetParameters loadParameters(const juce::File& file);

    // Writes the preset in the current format with CRLF line ends, through a temporary file in the
    // output folder. True when the output file holds the new text.
    static bool savePresetInNewFormat(const PresetParameters& parameters, const juce::File& outputFile,
                                      const juce::String& notes, const juce::String& tags,
                                      const juce::String& typeId);
};
