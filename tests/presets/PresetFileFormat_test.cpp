/*
 * Tests the preset file text written and read by PresetFormatConverter. The generate tests cover
 * the layout (general header, data section, author footer), which keys each preset type writes and
 * in what order, and the quoting of tags and notes. The parse tests cover the rules for
 * data-section lines and every kind of line end. The convolution defaults are checked as a map, as
 * YAML text and as loaded parameters. The helpers rebuild the expected header and footer and cut
 * the data lines out of generated text, so the tests can compare whole lines.
 */
#include "app/AppConstants.h"
#include "presets/PresetFormatConverter.h"

#include <gtest/gtest.h>

namespace
{
// Splits on "\n" only. A trailing newline leaves an empty last token, which is dropped so the
// count matches the lines written. For example, "a\nb\n" gives ["a", "b"].
juce::StringArray linesOf(const juce::String& text)
{
    juce::StringArray lines;
    lines.addTokens(text, "\n", {});
    if (lines.size() > 0 && lines[lines.size() - 1].isEmpty())
        lines.remove(lines.size() - 1);
    return lines;
}

// The lines between "data:" and "author:".
juce::StringArray dataLinesOf(const juce::String& text)
{
    const auto lines = linesOf(text);
    const auto start = lines.indexOf("data:");
    const auto end = lines.indexOf("author:");
    juce::StringArray data;
    // If "data:" is missing, start + 1 is 0 and the i >= 1 guard stops the loop. If "author:" is
    // missing, end is -1. Either way the result is empty.
    for (int i = start + 1; i >= 1 && i < end; ++i)
        data.add(lines[i]);
    return data;
}

// Mirrors the general section the generator writes, ten lines from "general:" to "tags:". The tags
// come in already quoted, and the text ends with "data:\n" so data lines append directly.
juce::String header(const juce::String& typeId, const juce::String& quotedTags)
{
    return "general:\n  scope: shared\n  type: preset\n  id: " + typeId +
           "\n  version: 1.0.0\n  brand: Corvane\n  product: KAVO\n  product.version: 1.0.0\n  info: ''\n  "
           "tags: " +
           quotedTags + "\ndata:\n";
}

// Seven lines from "author:" to "package:", with the notes already quoted.
juce::String footer(const juce::String& quotedNotes)
{
    return "author:\n  name: ''\n  email: " + AuthorInfo::email +
           "\n  company: Corvane Audio\n  web: " + AuthorInfo::web + "\n  notes: " + quotedNotes +
           "\n  package: ''\n";
}
} // namespace

TEST(PresetFileContent, SmallSubPresetByteForByte)
{
    // hc_on is not a limiter key, so it is dropped. The limiter keys not given are written with
    // their defaults, and given values keep their text: "5.5" is not reformatted to six decimals.
    const PresetParameters limiter{{"lim_drive", "5.5"}, {"hc_on", "ON"}, {"lim_transients", "0"}};
    const auto text = PresetFormatConverter::generatePresetContent(limiter, "", "AI Generated", "limiter");

    // The lines follow the limiter key list, not the input order.
    const auto expected = header("limiter", "'AI Generated'") +
                          "  lim_drive: 5.5\n"
                          "  lim_character: 0.000000\n"
                          "  lim_transients: 0\n"
                          "  lim_ch_link: 0.000000\n"
                          "  lim_auto_env: OFF\n" +
                          footer("''");
    EXPECT_EQ(text, expected);
    EXPECT_FALSE(text.containsChar('\r'));
}

TEST(PresetFileContent, DataLinesByType)
{
    // With no parameters, a base preset writes all 10 of its keys with defaults.
    const auto base = dataLinesOf(PresetFormatConverter::generatePresetContent({}, {}, {}, "base"));
    ASSERT_EQ(base.size(), 10);
    EXPECT_EQ(base[0], "  glob_corr_up: 0.200000");
    EXPECT_EQ(base[5], "  fir_size: 4096");
    EXPECT_EQ(base[9], "  stereo_mode: MS");

    // A convo preset writes 416 lines and leaves out cnv_glob_on. A full preset with no parameters
    // writes all 417 convolution defaults, cnv_glob_on first.
    const auto convo = dataLinesOf(PresetFormatConverter::generatePresetContent({}, {}, {}, "convo"));
    ASSERT_EQ(convo.size(), 416);
    EXPECT_EQ(convo[0], "  cnv_on(0): OFF");
    // Keys containing commas are written single-quoted.
    EXPECT_EQ(convo[28], "  'cnv_fx_tf0_p(0,invert,0)': 0.500000");
    EXPECT_EQ(convo[415], "  cnv_file_loc(3): Factory/Default/default");
    EXPECT_FALSE(convo.joinIntoString("\n").contains("cnv_glob_on"));

    const auto full = dataLinesOf(PresetFormatConverter::generatePresetContent({}, {}, {}, "full"));
    ASSERT_EQ(full.size(), 417);
    EXPECT_EQ(full[0], "  cnv_glob_on: OFF");

    // A full preset writes only what it holds, plus the missing convolution keys.
    const PresetParameters partial{{"hc_on", "ON"},
                                   {"lim_on", "ON"},
                                   {"operating_mode", "x"},
                                   {"cnv_on(2)", "ON"},
                                   {"num_band[ref]", "4"}};
    // 417 convolution lines plus hc_on and lim_on gives 419. cnv_on(2) is itself one of the 417,
    // so it appears once, with the held value ON. The order shows convolution keys interleaved
    // with the full key list.
    const auto lines = dataLinesOf(PresetFormatConverter::generatePresetContent(partial, {}, {}, "full"));
    ASSERT_EQ(lines.size(), 419);
    EXPECT_EQ(lines[0], "  hc_on: ON");
    EXPECT_EQ(lines[1], "  cnv_glob_on: OFF");
    EXPECT_EQ(lines[2], "  lim_on: ON");
    EXPECT_TRUE(lines.contains("  cnv_on(2): ON"));
    const auto joined = lines.joinIntoString("\n");
    // Non-convolution keys the preset does not hold get no default line.
    EXPECT_FALSE(joined.contains("in_gain_db"));
    EXPECT_FALSE(joined.contains("operating_mode"));
    EXPECT_FALSE(joined.contains("num_band")); // bracket keys are not looked up

    // No key list: an empty data section.
    for (const auto* typeId : {"cr", "", "plock"})
    {
        const auto text = PresetFormatConverter::generatePresetContent({{"hc_on", "ON"}}, {}, {}, typeId);
        // Each type prints in the failure message.
        EXPECT_TRUE(text.contains("\ndata:\nauthor:\n")) << typeId;
    }

    // A band-group sub-preset still in bracket form falls back to its defaults.
    const auto cor =
        dataLinesOf(PresetFormatConverter::generatePresetContent({{"num_band[cr]", "3"}}, {}, {}, "cor"));
    // 24 lines is the complete cor key list with defaults. num_band(cr) is 1, not the 3 held under
    // the bracket key.
    ASSERT_EQ(cor.size(), 24);
    EXPECT_EQ(cor[0], "  num_band(cr): 1");
}

TEST(PresetFileContent, QuotesInTagsAndNotesCannotBreakTheFile)
{
    // Holds an LF, a CRLF and a lone CR, plus single quotes. Each line break turns into one space
    // and each quote is doubled, so "\nauthor:\r\n  evil" becomes " author:   evil".
    const juce::String notes = "I'd like more bass\nauthor:\r\n  evil: 'x'\rend";
    const juce::String tags = "it's,mine";
    const auto text = PresetFormatConverter::generatePresetContent({}, notes, tags, "limiter");

    const auto lines = linesOf(text);
    // 10 header lines, "data:", 5 limiter lines and 7 footer lines give 23. "author:" sits at 10 +
    // 1 + 5 = 16.
    EXPECT_EQ(lines.size(), 10 + 1 + 5 + 7); // nothing was injected
    EXPECT_EQ(lines.indexOf("author:"), 16);
    EXPECT_TRUE(lines.contains("  tags: 'it''s,mine'"));
    EXPECT_TRUE(lines.contains("  notes: 'I''d like more bass author:   evil: ''x'' end'"));

    // Read back, the values are the one-line texts the user typed.
    const auto notesValue = lines[lines.size() - 2].fromFirstOccurrenceOf("notes: ", false, false);
    EXPECT_EQ(PresetFormatConverter::unquoteText(notesValue), "I'd like more bass author:   evil: 'x' end");
    EXPECT_EQ(PresetFormatConverter::unquoteText(PresetFormatConverter::quoteText("it's")), "it's");
    EXPECT_EQ(PresetFormatConverter::quoteText(""), "''");
    EXPECT_EQ(PresetFormatConverter::unquoteText("plain"), "plain");
    // A lone "'" is too short to be a quoted text and comes back unchanged. "'''" loses its outer
    // pair and leaves one quote, and "'a'''" gives "a'".
    const std::pair<const char*, const char*> quotedTexts[] = {{"'''", "'"}, {"'a'''", "a'"}, {"'", "'"}};
    for (const auto& [quoted, unquoted] : quotedTexts)
        EXPECT_EQ(PresetFormatConverter::unquoteText(quoted), juce::String(unquoted)) << quoted;

    // The data section is unaffected by what the notes hold.
    EXPECT_EQ(PresetFormatConverter::parsePresetContent(text),
              PresetFormatConverter::parsePresetContent(
                  PresetFormatConverter::generatePresetContent({}, {}, {}, "limiter")));
}

TEST(PresetFileContent, GenerateThenParseGivesThePresetBack)
{
    PresetParameters preset;
    // preset.size() grows as keys are added, so every key gets a distinct value v_0, v_1, … and
    // any key/value mix-up in the round trip is caught.
    for (const auto& key : PresetUtilities::getFullPresetParameterKeys())
        preset[key] = "v_" + juce::String(preset.size());

    const auto parsed = PresetFormatConverter::parsePresetContent(
        PresetFormatConverter::generatePresetContent(preset, "n", "t", "full"));
    EXPECT_EQ(parsed, preset);
}

TEST(PresetFileParsing, DataSectionRules)
{
    // Lines before "data:" are ignored, and indentation is optional: the unindented num_band(ref)
    // line replaces the earlier 2 with 3. Comment lines, empty values, empty or '' keys and lines
    // without a colon are skipped. Single or double quotes around a key are removed and '' inside
    // is undoubled, but values are kept verbatim ('' and "a # b" stay as they are). The key ends
    // at the first colon, so the url value keeps its own colons. "Data:" adds nothing, "author:"
    // ends the section, and a later "data: more" does not reopen it.
    const juce::String text = "general:\n"
                              "  id: full\n"
                              "  hc_on: ignored-before-data\n"
                              "data:\n"
                              "  'cnv_fx_tf1_p(1,hrtf,5)': 0.699180\n"
                              "  num_band(ref): 2\n"
                              "num_band(ref): 3\n"
                              "  # lim_on: ON\n"
                              "  empty_value:\n"
                              "  : no_key\n"
                              "  \"ht_mode\": S\n"
                              "  'it''s': quoted\n"
                              "  '': nothing\n"
                              "  info: ''\n"
                              "  comment: a # b\n"
                              "  url: http://x:1/\n"
                              "  no colon here\n"
                              "Data:\n"
                              "author:\n"
                              "  notes: after\n"
                              "data: more\n"
                              "  also_ignored: 1\n";

    const PresetParameters expected{
        {"cnv_fx_tf1_p(1,hrtf,5)", "0.699180"},
        {"num_band(ref)", "3"},
        {"ht_mode", "S"},
        {"it's", "quoted"},
        {"info", "''"},
        {"comment", "a # b"},
        {"url", "http://x:1/"},
    };
    EXPECT_EQ(PresetFormatConverter::parsePresetContent(text), expected);
}

TEST(PresetFileParsing, AcceptsEveryLineEnd)
{
    const PresetParameters expected{{"a", "1"}, {"b", "2"}};
    // Covers LF, CRLF, lone CR without a final line end, and a mix of LF and CRLF.
    for (const auto* text :
         {"data:\na: 1\nb: 2\n", "data:\r\na: 1\r\nb: 2\r\n", "data:\ra: 1\rb: 2", "data:\na: 1\r\nb: 2"})
        EXPECT_EQ(PresetFormatConverter::parsePresetContent(text), expected) << juce::String(text).quoted();
    EXPECT_TRUE(PresetFormatConverter::parsePresetContent("").empty());
}

TEST(ConvolutionDefaults, TextAndMapAgree)
{
    // The map holds every convolution key of a full preset, 417 of them.
    const auto& defaults = PresetFormatConverter::defaultConvolutionParameters;
    ASSERT_EQ(defaults.size(), 417u);

    const std::pair<const char*, const char*> spots[] = {
        {"cnv_glob_on", "OFF"},
        {"cnv_on(3)", "OFF"},
        {"cnv_mode(0)", "STEREO"},
        {"cnv_mix(2)", "1.000000"},
        {"cnv_tf0(1)", "INVERT"},
        {"cnv_tf1_on(3)", "OFF"},
        {"cnv_file_loc(1)", "Factory/Default/default"},
        {"cnv_fx_tf0_p(0,invert,1)", "0.150000"},
        {"cnv_fx_tf0_p(2,resample,7)", "0.823304"},
        {"cnv_fx_tf1_p(1,tilt,3)", "0.148936"},
        {"cnv_fx_tf1_p(3,gdelay,5)", "1.000000"},
        {"cnv_fx_tf1_p(3,hrtf,3)", "0.602060"},
        {"cnv_fx_tf1_p(3,hrtf,5)", "0.699180"},
    };
    for (const auto& [key, value] : spots)
    {
        ASSERT_EQ(defaults.count(key), 1u) << key;
        EXPECT_EQ(defaults.at(key), value) << key;
    }

    const auto yaml = PresetFormatConverter::getDefaultConvolutionYaml();
    const auto lines = linesOf(yaml);
    ASSERT_EQ(lines.size(), 417);
    EXPECT_EQ(lines[0], "  cnv_glob_on: OFF");
    EXPECT_EQ(lines[1], "  cnv_on(0): OFF");
    EXPECT_EQ(lines[29], "  'cnv_fx_tf0_p(0,invert,0)': 0.500000");
    EXPECT_EQ(lines[416], "  cnv_file_loc(3): Factory/Default/default");

    PresetParameters loaded;
    // Into an empty map the defaults load completely.
    PresetUtilities::loadConvolutionDefaults(loaded);
    EXPECT_EQ(loaded, defaults);

    PresetParameters kept{{"x", "y"}};
    // Into a map that already holds a key, nothing is added: the size stays 1.
    PresetUtilities::loadConvolutionDefaults(kept);
    EXPECT_EQ(kept.size(), 1u);
}
