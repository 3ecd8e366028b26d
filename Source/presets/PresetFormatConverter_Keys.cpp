/*
 * Maps in-memory bracket keys to the parenthesis keys of preset files, and a preset file's folder
 * path to its type id. convertParameterKeys applies convertParameterKey to every entry.
 * convertParameterKey takes a key's bracket indices from extractBracketIndices and rebuilds them
 * by a rule chosen from the key's prefix.
 */
#include "presets/PresetFormatConverter.h"

juce::String PresetFormatConverter::getTypeFromPath(const juce::String& path)
{
    // First match wins; every fragment ends in "/" so "/sub/mbe/lr/" never matches below ".../lrl/".
    static const std::array<std::pair<const char*, const char*>, 13> folderTypes{{
        {"/sub/base/", "base"},
        {"/sub/conv/", "convo"},
        {"/sub/limiter/", "limiter"},
        {"/sub/profile/", "htp"},
        {"/sub/mbe/cr/", "cor"},
        {"/sub/mbe/hpb/", "htb"},
        {"/sub/mbe/lr/", "lr_p"},
        {"/sub/mbe/lrl/", "lr_l"},
        {"/sub/mbe/lrr/", "lr_r"},
        {"/sub/mbe/ms/", "ms"},
        {"/sub/mbe/msm/", "ms_m"},
        {"/sub/mbe/mss/", "ms_s"},
        {"/sub/mbe/ref/", "ref"},
    }};

    // Backslashes become slashes so Windows paths match. The fragments are lowercase, so callers
    // pass a lowercased path: "c:\p\sub\mbe\lrl\x.yaml" gives "lr_l", and no match gives "full".
    const auto normalised = path.replaceCharacter('\\', '/');
    for (const auto& [fragment, type] : folderTypes)
        if (normalised.contains(fragment))
            return type;
    return "full";
}

juce::StringArray PresetFormatConverter::extractBracketIndices(const juce::String& key)
{
    // One pass over the text: a String's index functions walk from its start each time.
    juce::StringArray indices;
    bool inside = false;
    auto start = key.getCharPointer();
    for (auto p = key.getCharPointer(); !p.isEmpty();)
    {
        // For example, "band_param[cr][0][2]" gives "cr", "0", "2". "[]" gives an empty entry, a
        // '[' inside brackets is kept as text, and an unclosed last bracket is dropped.
        const auto here = p;
        const auto c = p.getAndAdvance();
        if (!inside && c == '[')
        {
            inside = true;
            start = p;
        }
        else if (inside && c == ']')
        {
            indices.add(juce::String(start, here));
            inside = false;
        }
    }
    return indices;
}

juce::String PresetFormatConverter::convertParameterKey(const juce::String& key)
{
    // A key that already holds parentheses, or lacks either bracket, passes through unchanged.
    if ((key.containsChar('(') && key.containsChar(')')) || !key.containsChar('[') || !key.containsChar(']'))
        return key;

    const auto indices = extractBracketIndices(key);
    const auto count = indices.size();

    // "cv_band_freq[cr][0]" becomes "cv_band_freq(cr.B0)" and "band_param[cr][0][2]" becomes
    // "band_param(cr.B0.P2)". A key with too few indices is kept as it is.
    if (key.startsWith("cv_band_freq["))
        return count >= 2 ? "cv_band_freq(" + indices[0] + ".B" + indices[1] + ")" : key;
    if (key.startsWith("num_band["))
        return count >= 1 ? "num_band(" + indices[0] + ")" : key;
    if (key.startsWith("band_param["))
        return count >= 3 ? "band_param(" + indices[0] + ".B" + indices[1] + ".P" + indices[2] + ")" : key;

    const auto stem = key.upToFirstOccurrenceOf("[", false, false);
    // "cnv_fx_tf0_p[0][invert][3]" becomes "cnv_fx_tf0_p(0,invert,3)". Other cnv_ and ht_ keys
    // join their indices with dots, so "cnv_on[0]" becomes "cnv_on(0)". Keys with any other prefix
    // are unchanged.
    if (key.startsWith("cnv_fx_tf0_p[") || key.startsWith("cnv_fx_tf1_p["))
        return count >= 1 ? stem + "(" + indices.joinIntoString(",") + ")" : key;
    if (key.startsWith("cnv_") || key.startsWith("ht_"))
        return count >= 1 ? stem + "(" + indices.joinIntoString(".") + ")" : key;

    return key;
}

PresetParameters PresetFormatConverter::convertParameterKeys(const PresetParameters& parameters)
{
    PresetParameters converted;
    for (const auto& [key, value] : parameters)
        converted[convertParameterKey(key)] = value;
    return converted;
}
