/*
 * Tests how an AI answer becomes sub-preset selections, a DRIVE level and an explanation. These
 * come from a tool result object, from a SELECTIONS block in the answer text, or from a pattern
 * search over the whole text. A tool result's categories replace the text's selections; without
 * any, the text is read, though a tool DRIVE is still kept. parseDriveText decides whether a DRIVE
 * text is a single number from 0 to 60. The last test turns selections into named sub-presets and
 * an operating mode through PresetAssistant.
 */
#include "ai/PresetAnswerReader.h"
#include "ai/PresetAssistant.h"

#include <gtest/gtest.h>

namespace
{
// The category list handed to read. The pattern search walks it in its own order, so msm comes
// before limiter in the results whatever the text's order.
const auto& categories = PresetAssistant::getCategories();

// Decodes the bytes as UTF-8, so multi-byte characters in the rows become single characters rather
// than stray bytes.
juce::String utf8(const char* text)
{
    return juce::String(juce::CharPointer_UTF8(text));
}

// Parses UTF-8 JSON into the var that a tool result arrives as.
juce::var json(const char* text)
{
    return juce::JSON::parse(utf8(text));
}

TEST(PresetAnswerReader, TheThreeSourcesAndTheirEdgeCases)
{
    // In each row, a drive of 6 means the default was kept, and a void toolResult means there was
    // none.
    const struct
    {
        const char* name;
        juce::String answer;
        // Any category member replaces the text's selections, even one with an empty name. Members
        // that are no category are skipped, and a value that is not an object is ignored as if
        // absent.
        juce::var toolResult;
        // Block lines become category:name, using the category as written, even an unknown one or
        // a DRIVE line. Leading list markers and closed bold markers around the category are
        // dropped, and one trailing full stop or comma goes. Empty names and colon-first lines are
        // skipped, and duplicates stay. The pattern search takes only known categories, in any
        // case, and writes them in lower case.
        juce::StringArray selections;
        // Taken from the tool result's drive member or from a Drive line found by the pattern
        // search. A DRIVE line inside the block stays a selection and leaves 6.
        float drive;
        // Text after the block's ending marker, trimmed, with CRLF turned into LF. An upper-case
        // EXPLANATION: or EXPLANATION2: ends the block, and the earlier one wins, so a later
        // marker stays in the text. A lower-case marker does not end the block. An EXPLANATION:
        // placed before the block is ignored.
        juce::String explanation;
        // True when a DRIVE was found but is a range, negative, over 60, or not a number; the
        // default 6 is then kept and a note written. A drive line with no number at all is dropped
        // without a note.
        bool driveRefused;
    } cases[] = {
        {"tool result: its categories only, the text is not read",
         "SELECTIONS:\nbase: Open_68\n\nEXPLANATION2:\nignored",
         json(
             R"({"drive": 7.5, "explanation": "Warmer.", "ref": "Punch", "cr": "Bass_Boost", "other": "x"})"),
         {"ref:Punch", "cr:Bass_Boost"},
         7.5f,
         "Warmer.",
         false},
        {"tool result with an empty name still adds it",
         "",
         json(R"({"lrl": ""})"),
         {"lrl:"},
         6.0f,
         "",
         false},
        {"tool result without categories: its DRIVE stays while the text is read",
         "SELECTIONS:\nbase: Open_68\nEXPLANATION2:\n  From the text.  ",
         json(R"({"drive": 9})"),
         {"base:Open_68"},
         9.0f,
         "From the text.",
         false},
        {"tool result DRIVE only, nothing in the text",
         "Sorry.",
         json(R"({"drive": "9"})"),
         {},
         9.0f,
         "",
         false},
        {"a tool result that is no object is skipped",
         "SELECTIONS:\nref: Punch",
         juce::var("drive 7"),
         {"ref:Punch"},
         6.0f,
         "",
         false},
        {"lower-case marker starts the block; lower-case explanation2 does not end it",
         "selections:\nbase: Laid_Back\nexplanation2: not a marker\n\nlimiter: 0-3dBCorr/1_Smooth",
         {},
         {"base:Laid_Back", "explanation2:not a marker"},
         6.0f,
         "",
         false},
        {"EXPLANATION: before the block, EXPLANATION2: after it",
         "EXPLANATION: early words\nSELECTIONS:\nref: Punch\nEXPLANATION2:\nLate words.",
         {},
         {"ref:Punch"},
         6.0f,
         "Late words.",
         false},
        {"the earlier of the two markers ends the block",
         "SELECTIONS:\nref: Punch\nEXPLANATION:\nFirst.\nEXPLANATION2:\nSecond.",
         {},
         {"ref:Punch"},
         6.0f,
         "First.\nEXPLANATION2:\nSecond.",
         false},
        {"one trailing mark goes; category as written; empty and colon-first lines skipped",
         "SELECTIONS:\n  base: Open_68.  \nBase: Open_88\n: Punch\ncr:\nmss: Shuffle,,\nfoo: bar\nDRIVE: 8",
         {},
         {"base:Open_68", "Base:Open_88", "mss:Shuffle,", "foo:bar", "DRIVE:8"},
         6.0f,
         "",
         false},
        {"duplicates are kept in order",
         "SELECTIONS:\nref: Punch\nref: Cut_Lows",
         {},
         {"ref:Punch", "ref:Cut_Lows"},
         6.0f,
         "",
         false},
        {"pattern search: DRIVE and categories in list form",
         "Here you go.\nDrive: 5 dB\nLIMITER: 0-3dBCorr/1_Smooth,\nmsm: Forward",
         {},
         {"msm:Forward", "limiter:0-3dBCorr/1_Smooth"},
         5.0f,
         "",
         false},
        {"pattern search: a DRIVE with words around one number",
         "drive: about 7.5 dB.\nref: Punch",
         {},
         {"ref:Punch"},
         7.5f,
         "",
         false},
        {"pattern search: a range is not one number",
         "drive: 8 to 10\nref: Punch",
         {},
         {"ref:Punch"},
         6.0f,
         "",
         true},
        {"pattern search: outside 0 to 60 dB", "Drive: 75", {}, {}, 6.0f, "", true},
        {"pattern search: a negative DRIVE", "Drive: -3 dB", {}, {}, 6.0f, "", true},
        {"pattern search: no number leaves the default quietly",
         "drive: your choice",
         {},
         {},
         6.0f,
         "",
         false},
        {"tool result DRIVE as a range", "", json(R"({"drive": "8 to 10"})"), {}, 6.0f, "", true},
        {"tool result DRIVE out of range", "", json(R"({"drive": 60.5})"), {}, 6.0f, "", true},
        {"tool result DRIVE that is no number", "", json(R"({"drive": true})"), {}, 6.0f, "", true},
        {"nothing found at all", "I cannot help with that.", {}, {}, 6.0f, "", false},
        {"a Unicode minus is a minus",
         utf8("Drive: \xe2\x88\x92"
              "3 dB\nref: Punch"),
         {},
         {"ref:Punch"},
         6.0f,
         "",
         true},
        {"a Unicode minus in a tool result's DRIVE",
         "",
         json("{\"drive\": \"\xe2\x88\x92"
              "3\"}"),
         {},
         6.0f,
         "",
         true},
        {"CRLF without a marker: the blank line ends the block",
         "SELECTIONS:\r\nbase: Open_68\r\nlimiter: 0-3dBCorr/1_Smooth\r\n\r\nlimiter: I kept it gentle\r\n",
         {},
         {"base:Open_68", "limiter:0-3dBCorr/1_Smooth"},
         6.0f,
         "",
         false},
        {"CRLF with a marker",
         "SELECTIONS:\r\nref: Punch\r\nEXPLANATION2:\r\nMore weight.\r\nSecond line.\r\n",
         {},
         {"ref:Punch"},
         6.0f,
         "More weight.\nSecond line.",
         false},
        {"Markdown list markers are no part of a category; the explanation keeps its own",
         "SELECTIONS:\n- base: Smooth_34\n* ref: Punch\n+ cr: Bass_Boost\n2. lrl: Good_Ear_LT\n" +
             utf8("\xe2\x80\xa2") + " lrr: Good_Ear_RT\n\nEXPLANATION2:\n- kept it warm",
         {},
         {"base:Smooth_34", "ref:Punch", "cr:Bass_Boost", "lrl:Good_Ear_LT", "lrr:Good_Ear_RT"},
         6.0f,
         "- kept it warm",
         false},
        {"bold markers around a category, with or without its colon",
         "SELECTIONS:\n**base:** Open_68\n- **limiter**: 0-3dBCorr/1_Smooth\n__ref__: Punch\n**mss: Shuffle",
         {},
         {"base:Open_68", "limiter:0-3dBCorr/1_Smooth", "ref:Punch", "**mss:Shuffle"},
         6.0f,
         "",
         false},
        {"pattern search reads bold categories and a bold DRIVE",
         "Here is what I chose.\n**Base:** Open_68\n- **ms**: Wide_Sides\n**Drive:** 7 dB",
         {},
         {"base:Open_68", "ms:Wide_Sides"},
         7.0f,
         "",
         false},
    };

    for (const auto& testCase : cases)
    {
        const auto reading = PresetAnswerReader::read(testCase.answer, testCase.toolResult, categories);
        EXPECT_EQ(reading.selections, testCase.selections)
            << testCase.name << ": " << reading.selections.joinIntoString("|");
        EXPECT_FLOAT_EQ(reading.drive, testCase.drive) << testCase.name;
        EXPECT_EQ(reading.explanation, testCase.explanation) << testCase.name;
        // The note is empty exactly when DRIVE was accepted or absent, and every refusal note ends
        // by naming the 6 dB kept.
        EXPECT_EQ(reading.driveNote.isNotEmpty(), testCase.driveRefused) << testCase.name;
        if (testCase.driveRefused)
        {
            EXPECT_TRUE(reading.driveNote.endsWith("so the preset keeps 6 dB.")) << testCase.name;
        }
    }
}

TEST(PresetAnswerReader, ADriveIsOneNumberInsideTheRange)
{
    // Each row holds a DRIVE text and the number expected, or no value when it is refused.
    const struct
    {
        const char* text;
        std::optional<float> expected;
    } cases[] = {
        {"7.5", 7.5f},
        {"about 7.5 dB", 7.5f},
        {"6.", 6.0f},
        {"0", 0.0f},
        {"60", 60.0f},
        {".5", 0.5f},
        {"8 to 10", {}},
        {"810", {}},
        {"7.5.1", {}},
        {"-3", {}},
        {"1e3", {}},
        {"1,5", {}},
        {"", {}},
        {"dB", {}},
        {"60.01", {}},
        {"\xe2\x88\x92"
         "3",
         {}},
    };

    for (const auto& testCase : cases)
    {
        // One number with words or a unit around it is accepted, including a bare leading or
        // trailing point (.5, 6.). 0 and 60 are both inside, while 60.01 and 810 are not. Two
        // numbers, a second point, a sign, 1e3, 1,5 and the Unicode minus row are refused, as are
        // empty or number-free texts.
        const auto parsed = PresetAnswerReader::parseDriveText(utf8(testCase.text));
        EXPECT_EQ(parsed.has_value(), testCase.expected.has_value()) << testCase.text;
        if (parsed && testCase.expected)
        {
            EXPECT_FLOAT_EQ(*parsed, *testCase.expected) << testCase.text;
        }
    }
}

TEST(PresetAnswerReader, SelectionsBecomeSubPresetsAndAMode)
{
    // Any msm or mss choice gives MS, even beside an lr one. An lr alone gives LR-C, while lrl
    // with lrr, or no selection, gives LR-S.
    const struct
    {
        juce::StringArray selections;
        const char* mode;
    } cases[] = {
        {{"msm:Forward", "lr:Mids_Max"}, "MS"},
        {{"mss:Shuffle"}, "MS"},
        {{"lrl:Good_Ear_LT", "lrr:Good_Ear_RT"}, "LR-S"},
        {{"lr:Wide_Bump"}, "LR-C"},
        {{"Ms:Wide_Sides", "LR:Mids_Max"}, "LR-S"}, // categories are compared exactly
        {{}, "LR-S"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(PresetAssistant::operatingModeFor(PresetAssistant::chooseSubPresets(testCase.selections)),
                  testCase.mode)
            << testCase.selections.joinIntoString(",");

    // Base is written in another case and sets nothing. Only the first colon splits, so profile
    // keeps Mild:x whole. Unknown categories, DRIVE included, are ignored.
    const auto names = PresetAssistant::chooseSubPresets({"ref:Punch", "ref:Cut_Lows", "Base:Open_68",
                                                          "limiter:0-3dBCorr/1_Smooth", "conv",
                                                          "profile:Mild:x", "foo:bar", "DRIVE:8"});
    EXPECT_EQ(names.ref, "Cut_Lows"); // a later entry replaces an earlier one
    EXPECT_EQ(names.base, "");
    EXPECT_EQ(names.limiter, "0-3dBCorr/1_Smooth");
    EXPECT_EQ(names.conv, ""); // no colon: all category, no name
    EXPECT_EQ(names.profile, "Mild:x");
}
} // namespace
