/*
 * Turns preset parameter maps into the YAML-like text of a preset file and back.
 * generatePresetContent writes a general section, then a data section with one "key: value" line
 * per schema key, then an author section. parsePresetContent reads only the lines of the data
 * section back into a map. A value missing from the given map comes from the
 * defaultConvolutionParameters table for cnv_ keys, or otherwise from the type's defaults.
 * quoteText and unquoteText make and undo the single-quoted form used for free text.
 */
#include "presets/PresetFormatConverter.h"

#include "app/AppConstants.h"

namespace
{
// Formats one table entry with six decimals, which matches the other default values such as
// "1.000000".
juce::String effectDefaultText(int effectIndex, int parameter)
{
    return juce::String(
        PresetFormatConverter::convolutionEffectDefaults[(size_t) effectIndex][(size_t) parameter], 6);
}

// Splits at LF, CRLF or a lone CR; the line ends are dropped.
juce::StringArray splitLines(const juce::String& text)
{
    // Empty text gives one empty line, and blank lines in the middle are kept, so "a\n\nb" gives
    // "a", "", "b".
    juce::StringArray lines;
    auto start = text.getCharPointer();
    auto p = start;
    for (;;)
    {
        const auto c = *p;
        if (c == 0 || c == '\n' || c == '\r')
        {
            lines.add(juce::String(start, p));
            if (c == 0)
                break;
            ++p;
            if (c == '\r' && *p == '\n')
                ++p;
            start = p;
            // Stopping after a final line end adds no trailing empty line: "a\r\nb\n" gives just
            // "a" and "b".
            if (*p == 0)
                break;
            continue;
        }
        ++p;
    }
    return lines;
}

// A key between single quotes loses them, with '' read back as '; one between double quotes loses them.
juce::String unquoteKey(const juce::String& key)
{
    // A lone "'" or "''" gives "", and "'it''s'" gives "it's". Double quotes are only stripped,
    // with no escape handling.
    if (key.startsWithChar('\'') && key.endsWithChar('\''))
        return key.length() <= 2 ? juce::String() : PresetFormatConverter::unquoteText(key);
    if (key.startsWithChar('"') && key.endsWithChar('"'))
        return key.length() <= 2 ? juce::String() : key.substring(1, key.length() - 1);
    return key;
}
} // namespace

PresetParameters PresetFormatConverter::buildDefaultConvolutionParameters()
{
    // The result holds cnv_glob_on plus 104 keys per slot: eight slot keys and 6 effects × 8
    // parameters × 2 transforms. With 4 slots that is 417 entries.
    PresetParameters defaults;
    defaults["cnv_glob_on"] = "OFF";

    for (int slot = 0; slot < PresetUtilities::numConvolutionSlots; ++slot)
    {
        const auto s = "(" + juce::String(slot) + ")";
        defaults["cnv_on" + s] = "OFF";
        defaults["cnv_mode" + s] = "STEREO";
        defaults["cnv_mix" + s] = "1.000000";
        defaults["cnv_tf0" + s] = "INVERT";
        defaults["cnv_tf0_on" + s] = "OFF";
        defaults["cnv_tf1" + s] = "INVERT";
        defaults["cnv_tf1_on" + s] = "OFF";
        defaults["cnv_file_loc" + s] = "Factory/Default/default";

        for (int effect = 0; effect < PresetUtilities::convolutionEffectNames.size(); ++effect)
            for (int parameter = 0; parameter < PresetUtilities::numEffectParameters; ++parameter)
            {
                // Indices are comma-separated: slot 0, "invert", parameter 3 gives "(0,invert,3)".
                // Both transforms get the same default.
                const auto indices = "(" + juce::String(slot) + "," +
                                     PresetUtilities::convolutionEffectNames[effect] + "," +
                                     juce::String(parameter) + ")";
                const auto value = effectDefaultText(effect, parameter);
                defaults["cnv_fx_tf0_p" + indices] = value;
                defaults["cnv_fx_tf1_p" + indices] = value;
            }
    }
    return defaults;
}

juce::String PresetFormatConverter::getDefaultConvolutionYaml()
{
    juce::MemoryOutputStream text(24000);
    // cnv_glob_on is written on its own first. at() throws std::out_of_range if the key list names
    // a key the defaults table lacks, so the two must agree.
    text << "  cnv_glob_on: " << defaultConvolutionParameters.at("cnv_glob_on") << "\n";
    for (const auto& key : PresetUtilities::getConvolutionParameterKeys())
        text << "  " << quoteKeyIfNeeded(key) << ": " << defaultConvolutionParameters.at(key) << "\n";
    return text.toUTF8();
}

juce::String PresetFormatConverter::quoteKeyIfNeeded(const juce::String& key)
{
    return PresetUtilities::quoteKeyIfNeeded(key);
}

juce::String PresetFormatConverter::quoteText(const juce::String& text)
{
    // Built in a stream in one pass: String::replace and appends rescan the text each time.
    juce::MemoryOutputStream quoted;
    quoted.appendUTF8Char('\'');
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // Each CR, LF or CRLF becomes one space, so the value stays on one line for
        // parsePresetContent. For example, it's<CRLF>ok becomes 'it''s ok', and empty text gives
        // ''.
        if (c == '\r' || c == '\n')
        {
            if (c == '\r' && *p == '\n')
                ++p;
            quoted.appendUTF8Char(' ');
        }
        else
        {
            // Doubling an embedded quote is what unquoteText undoes.
            if (c == '\'')
                quoted.appendUTF8Char('\'');
            quoted.appendUTF8Char(c);
        }
    }
    quoted.appendUTF8Char('\'');
    return quoted.toUTF8();
}

juce::String PresetFormatConverter::unquoteText(const juce::String& quoted)
{
    // Anything not wrapped in single quotes comes back unchanged, and so does a lone "'".
    if (!quoted.startsWithChar('\'') || !quoted.endsWithChar('\'') || quoted.length() < 2)
        return quoted;

    const auto inner = quoted.substring(1, quoted.length() - 1);
    juce::MemoryOutputStream text;
    for (auto p = inner.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        text.appendUTF8Char(c);
        // A pair '' collapses to one quote, so 'it''s' gives it's. A round trip through quoteText
        // restores the text, except that line breaks have become spaces.
        if (c == '\'' && *p == '\'')
            ++p;
    }
    return text.toUTF8();
}

juce::String PresetFormatConverter::generatePresetContent(const PresetParameters& parameters,
                                                          const juce::String& notes, const juce::String& tags,
                                                          const juce::String& typeId)
{
    // A "full" preset walks every full-preset key with no type defaults. A sub-preset type uses
    // its own key list and defaults.
    const bool isFull = typeId == "full";
    const auto keys = isFull ? PresetUtilities::getFullPresetParameterKeys()
                             : PresetUtilities::getParameterKeysForType(typeId);
    const auto typeDefaults =
        isFull ? PresetParameters() : PresetUtilities::getDefaultParametersForType(typeId);

    // A stream, not String appends: appending to a juce::String rescans it each time.
    juce::MemoryOutputStream text(isFull ? 32768 : 2048);
    // The section lines "general:", "data:" and "author:" are what parsePresetContent switches on,
    // and only the data lines are read back.
    text << "general:\n"
         << "  scope: shared\n"
         << "  type: preset\n"
         << "  id: " << typeId << "\n"
         << "  version: 1.0.0\n"
         << "  brand: Corvane\n"
         << "  product: " << AuthorInfo::product << "\n"
         << "  product.version: " << AuthorInfo::productVersion << "\n"
         << "  info: ''\n"
         << "  tags: " << quoteText(tags) << "\n"
         << "data:\n";

    for (const auto& key : keys)
    {
        // Values are looked up first in the given map, then in the convolution defaults for cnv_
        // keys only, otherwise in the type defaults. A key with no value anywhere is left out.
        // Keys must be in parenthesis form to match the key list, and values are written as they
        // are, unquoted.
        const juce::String* value = nullptr;
        if (const auto found = parameters.find(key); found != parameters.end())
            value = &found->second;
        else if (key.startsWith("cnv_"))
        {
            if (const auto d = defaultConvolutionParameters.find(key);
                d != defaultConvolutionParameters.end())
                value = &d->second;
        }
        else if (const auto d = typeDefaults.find(key); d != typeDefaults.end())
            value = &d->second;

        if (value != nullptr)
            text << "  " << quoteKeyIfNeeded(key) << ": " << *value << "\n";
    }

    text << "author:\n"
         << "  name: ''\n"
         << "  email: " << AuthorInfo::email << "\n"
         << "  company: " << AuthorInfo::company << "\n"
         << "  web: " << AuthorInfo::web << "\n"
         << "  notes: " << quoteText(notes) << "\n"
         << "  package: ''\n";
    return text.toUTF8();
}

PresetParameters PresetFormatConverter::parsePresetContent(const juce::String& content)
{
    PresetParameters parameters;
    bool inData = false;

    // For example, the line "  'cnv_fx_tf0_p(0,invert,3)': 0.500000" gives the key
    // cnv_fx_tf0_p(0,invert,3) and the value "0.500000". Lines outside the data section are
    // skipped, and so are blank lines, '#' lines and lines without a colon.
    for (const auto& line : splitLines(content))
    {
        const auto t = line.trim();
        if (t == "data:")
        {
            inData = true;
            continue;
        }
        if (t == "author:" || t == "general:")
        {
            inData = false;
            continue;
        }
        if (!inData || t.isEmpty() || t.startsWithChar('#') || !t.containsChar(':'))
            continue;

        // The key ends at the first colon, and the value keeps any quotes it has. An empty key or
        // value is dropped, and a repeated key keeps its last value.
        const auto key = unquoteKey(t.upToFirstOccurrenceOf(":", false, false).trim());
        const auto value = t.fromFirstOccurrenceOf(":", false, false).trim();
        if (key.isNotEmpty() && value.isNotEmpty())
            parameters[key] = value;
    }
    return parameters;
}
