/*
 * Tests turning old-format preset files, whose keys carry bracket indices, into the new format
 * with parenthesised keys. It covers the key rewrite rules, and detection of the old format, which
 * only converts a file whose bracket keys are not mixed with new ones. File tests run convertFile
 * between an old root and a new root under temporary roots. They check CRLF output, creation of
 * missing parent folders and the log lines. Every failure (no data, missing or special or
 * oversized input, unwritable folder, a write cut off partway) must leave an existing target as it
 * was, with no stray files beside it.
 */
#include "presets/PresetFormatConverter.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/PosixOnly.h"
#include "support/PresetFileText.h"
#include "support/TempRoots.h"
#include "support/UnwritableFolder.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using testsupport::dataKeysOf;

// Mid/side keys of both ms groups in bracket form. cnv_tf0_p0[0] and view_page[2] are not on the
// ms key list and must vanish from the converted file.
const char* oldMidSidePreset = "general:\n"
                               "  id: ms\n"
                               "data:\n"
                               "  num_band[ms_m]: 3\n"
                               "  cv_band_freq[ms_m][0]: 916.76447\n"
                               "  band_param[ms_s][0][2]: 0.33603716\n"
                               "  cnv_tf0_p0[0]: 0.5\n"
                               "  view_page[2]: 1\n"
                               "author:\n"
                               "  notes: ''\n";

juce::String oldFullPresetWithCrLf()
{
    // Every line end is CRLF, so the conversion must not turn "\r\n" into "\r\r\n".
    return juce::String("general:\r\n  id: full\r\ndata:\r\n  hc_on: ON\r\n  num_band[ref]: 2\r\n"
                        "  cnv_on[1]: ON\r\n  ht_profile_loc[0]: User/Default/me\r\nauthor:\r\n");
}

bool hasOnlyCrLfLineEnds(const juce::String& content)
{
    const auto text = content.toStdString();
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Each "\n" must follow "\r", and each "\r" must precede "\n". "a\r\r\n" fails at its
        // first "\r".
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            return false;
        if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))
            return false;
    }
    // An empty string or text without a final CRLF is rejected here.
    return content.endsWith("\r\n");
}

struct ConverterFiles : ::testing::Test
{
    testsupport::TempRoots roots;
    // Old files live under program data, and converted ones under the shared root.
    juce::File oldRoot = roots.programData().getChildFile("Corvane/product/KAVO/preset");
    juce::File newRoot = roots.shared().getChildFile("preset/Kavo");

    juce::File writeOld(const juce::String& relativePath, const juce::String& text)
    {
        const auto file = oldRoot.getChildFile(relativePath);
        file.getParentDirectory().createDirectory();
        // A null line-feed argument writes the text with its own line ends, so the LF and CRLF
        // inputs reach disk exactly as given; the default would rewrite LF as CRLF.
        file.replaceWithText(text, false, false, nullptr);
        return file;
    }
};
} // namespace

TEST(PresetKeyConversion, RuleTable)
{
    // Only the listed key families convert. A family with too few indices stays as it is
    // (cv_band_freq[ms_s], band_param[lr_p][5]), and indices past the third are dropped
    // (band_param[cr][0][1][9] gives cr.B0.P1). Unknown families (view_page, lim_drive), an
    // unclosed bracket and a key that already has parentheses are all left unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"num_band[ref]", "num_band(ref)"},
        {"num_band[ms_s]", "num_band(ms_s)"},
        {"cv_band_freq[ms_s][0]", "cv_band_freq(ms_s.B0)"},
        {"cv_band_freq[lr_p][4]", "cv_band_freq(lr_p.B4)"},
        {"cv_band_freq[ms_s]", "cv_band_freq[ms_s]"},
        {"band_param[lr_p][5][2]", "band_param(lr_p.B5.P2)"},
        {"band_param[ms_s][0][2]", "band_param(ms_s.B0.P2)"},
        {"band_param[lr_p][5]", "band_param[lr_p][5]"},
        {"band_param[cr][0][1][9]", "band_param(cr.B0.P1)"},
        {"cnv_on[2]", "cnv_on(2)"},
        {"cnv_file_loc[3]", "cnv_file_loc(3)"},
        {"cnv_tf0_p1[0]", "cnv_tf0_p1(0)"},
        {"cnv_custom[1][2]", "cnv_custom(1.2)"},
        {"cnv_fx_tf0_p[0][invert][3]", "cnv_fx_tf0_p(0,invert,3)"},
        {"cnv_fx_tf1_p[3][hrtf][7]", "cnv_fx_tf1_p(3,hrtf,7)"},
        {"ht_profile_loc[1]", "ht_profile_loc(1)"},
        {"ht_sub_profile[0]", "ht_sub_profile(0)"},
        {"num_band(ref)", "num_band(ref)"},
        {"glob_corr_up", "glob_corr_up"},
        {"view_page[2]", "view_page[2]"},
        {"lim_drive[0]", "lim_drive[0]"},
        {"num_band[ref", "num_band[ref"},
        {"num_band(x)[ref]", "num_band(x)[ref]"},
        {"", ""},
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(PresetFormatConverter::convertParameterKey(key), expected) << key;
}

TEST(PresetKeyConversion, BracketIndices)
{
    EXPECT_EQ(PresetFormatConverter::extractBracketIndices("band_param[ms_s][0][2]"),
              juce::StringArray({"ms_s", "0", "2"}));
    // The unclosed "[y" yields no index.
    EXPECT_EQ(PresetFormatConverter::extractBracketIndices("a[x]b[y"), juce::StringArray({"x"}));
    // A "[" inside brackets is part of the index; the next "]" closes it.
    EXPECT_EQ(PresetFormatConverter::extractBracketIndices("a[b[c]d]e[]"), juce::StringArray({"b[c", ""}));
    EXPECT_TRUE(PresetFormatConverter::extractBracketIndices("plain").isEmpty());
}

TEST(PresetKeyConversion, EveryBracketBandKeyLandsOnTheFullList)
{
    const auto full = PresetUtilities::getFullPresetParameterKeys();
    int converted = 0;
    // Each group checks 1 + 5 + 18 = 24 keys, so a total of 192 requires exactly eight band
    // groups.
    for (const auto& g : PresetUtilities::bandGroupNames)
    {
        EXPECT_TRUE(full.contains(PresetFormatConverter::convertParameterKey("num_band[" + g + "]"))) << g;
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(full.contains(PresetFormatConverter::convertParameterKey("cv_band_freq[" + g + "][" +
                                                                                 juce::String(i) + "]")));
        for (int b = 0; b < 6; ++b)
            for (int p = 0; p < 3; ++p)
                EXPECT_TRUE(full.contains(PresetFormatConverter::convertParameterKey(
                    "band_param[" + g + "][" + juce::String(b) + "][" + juce::String(p) + "]")));
        converted += 24;
    }
    EXPECT_EQ(converted, 192);
}

TEST(PresetKeyConversion, MapConversionLetsTheLaterKeyWin)
{
    // Both keys convert to num_band(ref). The expected map keeps 3, the value from the bracket
    // form.
    const PresetParameters mixed{{"num_band(ref)", "2"}, {"num_band[ref]", "3"}, {"glob_corr_up", "0.5"}};
    const auto converted = PresetFormatConverter::convertParameterKeys(mixed);
    EXPECT_EQ(converted, (PresetParameters{{"num_band(ref)", "3"}, {"glob_corr_up", "0.5"}}));
}

TEST_F(ConverterFiles, OldMidSideFileIsRewrittenWithCrLfIntoNewFolders)
{
    // The output sits in folders that do not exist yet, so convertFile must create the whole
    // parent chain.
    const auto input = writeOld("sub/mbe/ms/Wide.yaml", oldMidSidePreset);
    const auto output = newRoot.getChildFile("sub/mbe/ms/deeper/still/Wide.yaml");
    ASSERT_FALSE(output.getParentDirectory().exists());

    testsupport::LogCapture log;
    ASSERT_TRUE(PresetFormatConverter::convertFile(input, output));
    EXPECT_TRUE(log.contains("PresetFormatConverter: Detected old format, converting to new format"));
    EXPECT_TRUE(
        log.contains("PresetFormatConverter: Saved preset in new format: " + output.getFullPathName()));

    const auto written = output.loadFileAsString();
    EXPECT_TRUE(hasOnlyCrLfLineEnds(written));
    EXPECT_TRUE(written.contains("\r\n  id: ms\r\n"));
    EXPECT_TRUE(written.contains("\r\n  tags: ''\r\n"));
    EXPECT_TRUE(written.contains("\r\n  notes: ''\r\n"));
    // The written keys are exactly the ms key list in order, so keys missing from the input get
    // defaults and keys outside the list are dropped.
    EXPECT_EQ(dataKeysOf(written), PresetUtilities::getParameterKeysForType("ms"));

    const auto data = PresetFormatConverter::parsePresetContent(written);
    EXPECT_EQ(data.at("num_band(ms_m)"), "3");
    EXPECT_EQ(data.at("cv_band_freq(ms_m.B0)"), "916.76447");
    EXPECT_EQ(data.at("band_param(ms_s.B0.P2)"), "0.33603716");
    EXPECT_EQ(data.at("num_band(ms_s)"), "1"); // missing: its default
    // The converted cnv_tf0_p0(0) is not an ms key, so it is not written.
    EXPECT_EQ(data.count("cnv_tf0_p0(0)"), 0u);
    EXPECT_EQ(data.count("view_page[2]"), 0u);

    // No temporary file is left beside the target.
    EXPECT_EQ(output.getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F(ConverterFiles, FullPresetKeepsItsKeysPlusConvolutionDefaults)
{
    // Both the general and data lines of this input end in CRLF.
    const auto input = writeOld("full/Factory/Old.yaml", oldFullPresetWithCrLf());
    const auto output = newRoot.getChildFile("full/Factory/Old.yaml");
    ASSERT_TRUE(PresetFormatConverter::convertFile(input, output));

    const auto written = output.loadFileAsString();
    EXPECT_TRUE(hasOnlyCrLfLineEnds(written)); // the CRLF input is not doubled to CR CR LF
    EXPECT_TRUE(written.contains("\r\n  id: full\r\n"));

    const auto keys = dataKeysOf(written);
    // cnv_on(1) is one of the 417 defaults, so the held value replaces it without adding a key.
    EXPECT_EQ(keys.size(), 3 + 417); // hc_on, num_band(ref), ht_profile_loc(0), convolution defaults
    EXPECT_EQ(keys[0], "hc_on");
    EXPECT_EQ(keys[1], "cnv_glob_on");
    EXPECT_EQ(keys[2], "num_band(ref)");
    // Convolution defaults are interleaved by the full key order, which puts ht_profile_loc(0)
    // last.
    EXPECT_EQ(keys[keys.size() - 1], "ht_profile_loc(0)");

    const auto data = PresetFormatConverter::parsePresetContent(written);
    EXPECT_EQ(data.at("cnv_on(1)"), "ON");
    EXPECT_EQ(data.at("cnv_on(0)"), "OFF");
    EXPECT_EQ(data.at("ht_profile_loc(0)"), "User/Default/me");
}

TEST_F(ConverterFiles, NothingToReadLeavesTheTargetAlone)
{
    const auto output = newRoot.getChildFile("full/User/Kept.yaml");
    output.getParentDirectory().createDirectory();
    output.replaceWithText("previous content");

    // No data section, an empty one, and one whose only lines are skipped by the parse rules. Each
    // yields no parameters, so the conversion stops before writing.
    const std::pair<const char*, const char*> unreadable[] = {
        {"full/NoData.yaml", "general:\n  id: full\nauthor:\n  notes: ''\n"},
        {"full/EmptyData.yaml", "general:\ndata:\nauthor:\n"},
        {"full/NoValues.yaml", "data:\n  hc_on:\n  : 1\n  # cnv_on[0]: ON\n"},
    };
    for (const auto& [path, text] : unreadable)
    {
        SCOPED_TRACE(path);
        const auto input = writeOld(path, text);
        testsupport::LogCapture log;
        EXPECT_FALSE(PresetFormatConverter::convertFile(input, output));
        EXPECT_TRUE(log.contains("PresetFormatConverter: Failed to load parameters from: " +
                                 input.getFullPathName()));
        EXPECT_EQ(output.loadFileAsString(), "previous content");
    }

    testsupport::LogCapture log;
    const auto missing = oldRoot.getChildFile("full/Missing.yaml");
    // A missing input fails with its own log line.
    EXPECT_FALSE(PresetFormatConverter::convertFile(missing, output));
    EXPECT_TRUE(
        log.contains("PresetFormatConverter: Input file does not exist: " + missing.getFullPathName()));
    // A folder fails too, and the target still holds its old text after all these cases.
    EXPECT_FALSE(PresetFormatConverter::convertFile(oldRoot, output)); // a folder is no input file
    EXPECT_EQ(output.loadFileAsString(), "previous content");
}

TEST_F(ConverterFiles, HostileInputsAreRefusedWithoutReadingThem)
{
    const auto output = newRoot.getChildFile("full/User/Kept.yaml");
    output.getParentDirectory().createDirectory();
    output.replaceWithText("previous content");
    oldRoot.getChildFile("full/User").createDirectory();

    struct Row
    {
        // Rows whose windowsLacks is set are skipped on Windows.
        const char* what;
        juce::File input;
        std::function<bool(const juce::File&)> make;
        juce::String reason;
        const char* windowsLacks = nullptr;
    };
    // Reading a FIFO can block and /dev/zero never ends, so both must be refused from the file's
    // type. The third row is one byte over maxPresetFileBytes.
    const std::vector<Row> rows{
        {"a FIFO", oldRoot.getChildFile("full/User/pipe.yaml"), testsupport::makeFifo,
         "is not a regular file", testsupport::noSpecialFilesOnWindows},
        {"a link to /dev/zero", oldRoot.getChildFile("full/User/zero.yaml"),
         [](const juce::File& f) { return juce::File("/dev/zero").createSymbolicLink(f, true); },
         "is not a regular file", testsupport::noSpecialFilesOnWindows},
        {"a file over the limit", oldRoot.getChildFile("full/User/huge.yaml"),
         [](const juce::File& f)
         { return testsupport::makeFileOfSize(f, PresetFormatConverter::maxPresetFileBytes + 1); },
         "larger than " + juce::String(PresetFormatConverter::maxPresetFileBytes) + " bytes"},
    };
    for (const auto& row : rows)
    {
        if (testsupport::leaveOutOnWindows(row.what, row.windowsLacks))
            continue;
        ASSERT_TRUE(row.make(row.input)) << row.what;
        testsupport::LogCapture log;
        EXPECT_FALSE(PresetFormatConverter::convertFile(row.input, output)) << row.what;
        // The log names the path and the reason, as "Cannot read <path>: <reason>".
        EXPECT_TRUE(log.contains("PresetFormatConverter: Cannot read " + row.input.getFullPathName() + ": " +
                                 row.reason))
            << row.what;
        EXPECT_EQ(output.loadFileAsString(), "previous content") << row.what;
    }
}

TEST_F(ConverterFiles, FailedWriteKeepsTheTarget)
{
    const auto input = writeOld("sub/base/Gentle.yaml", "data:\n  glob_corr_up: 0.4\n");
    const auto folder = newRoot.getChildFile("sub/base");
    const auto output = folder.getChildFile("Gentle.yaml");
    folder.createDirectory();
    output.replaceWithText("previous content");

    {
        // The folder is unwritable only inside this scope. The test skips where that cannot be
        // arranged.
        testsupport::UnwritableFolder locked(folder);
        if (!locked.isEffective())
            GTEST_SKIP() << "cannot make a folder unwritable here";

        testsupport::LogCapture log;
        EXPECT_FALSE(PresetFormatConverter::convertFile(input, output));
        EXPECT_TRUE(
            log.contains("PresetFormatConverter: Failed to save preset: " + output.getFullPathName()));
        EXPECT_EQ(output.loadFileAsString(), "previous content");
    }
    // After the lock lifts, the folder still holds only the original file, so no temporary file
    // was left behind.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1);

    // A folder in the way of the target is not replaced either.
    const auto blocked = newRoot.getChildFile("sub/base/Blocked.yaml");
    // create() builds the missing parents, which leaves a folder named Blocked.yaml with a file
    // inside it.
    blocked.getChildFile("inside.txt").create();
    EXPECT_FALSE(PresetFormatConverter::convertFile(input, blocked));
    EXPECT_TRUE(blocked.getChildFile("inside.txt").existsAsFile());

    // A parent that cannot be created.
    const auto fileAsFolder = newRoot.getChildFile("sub/base/Gentle.yaml/child/X.yaml");
    testsupport::LogCapture log;
    EXPECT_FALSE(PresetFormatConverter::convertFile(input, fileAsFolder));
    EXPECT_TRUE(log.contains("PresetFormatConverter: Failed to create directory: " +
                             fileAsFolder.getParentDirectory().getFullPathName()));
}

TEST_F(ConverterFiles, WriteFailingPartWayKeepsTheTarget)
{
    KAVO_SKIP_ON_WINDOWS(testsupport::noFileSizeLimitOnWindows);
    const auto input = writeOld("full/Big.yaml", oldFullPresetWithCrLf()); // converts to about 20 kB
    const auto output = newRoot.getChildFile("full/User/Big.yaml");
    output.getParentDirectory().createDirectory();
    output.replaceWithText("previous content");

    testsupport::LogCapture log;
    bool converted = true;
    {
        // Caps written files at 4096 bytes, well under the converted size, so the write fails
        // partway through.
        testsupport::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.isActive());
        converted = PresetFormatConverter::convertFile(input, output);
    }
    EXPECT_FALSE(converted);
    EXPECT_TRUE(log.contains("PresetFormatConverter: Failed to save preset: " + output.getFullPathName()));
    EXPECT_EQ(output.loadFileAsString(), "previous content");
    // The target keeps its old text and no partial file remains beside it.
    EXPECT_EQ(output.getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F(ConverterFiles, LoadingDetectsTheOldFormatOnly)
{
    const auto scalars = writeOld("a/Scalars.yaml", "data:\n  hc_on: ON\n  lim_on: OFF\n");
    // The new-style num_band(ref) marks the file as new format, so cnv_on[0] is loaded
    // unconverted.
    const auto mixed = writeOld("a/Mixed.yaml", "data:\n  num_band(ref): 2\n  cnv_on[0]: ON\n");

    testsupport::LogCapture log;
    EXPECT_EQ(PresetFormatConverter::loadParameters(scalars),
              (PresetParameters{{"hc_on", "ON"}, {"lim_on", "OFF"}}));
    EXPECT_EQ(PresetFormatConverter::loadParameters(mixed),
              (PresetParameters{{"num_band(ref)", "2"}, {"cnv_on[0]", "ON"}}));
    EXPECT_FALSE(log.containsSubstring("Detected old format"));

    // Saving still converts the bracket keys of a mixed map.
    const auto output = newRoot.getChildFile("full/Mixed.yaml");
    // savePresetInNewFormat still converts the bracket key that loading kept, giving cnv_on(0).
    ASSERT_TRUE(PresetFormatConverter::savePresetInNewFormat(PresetFormatConverter::loadParameters(mixed),
                                                             output, {}, {}, "full"));
    const auto data = PresetFormatConverter::parsePresetContent(output.loadFileAsString());
    EXPECT_EQ(data.at("cnv_on(0)"), "ON");
    EXPECT_EQ(data.at("num_band(ref)"), "2");
}
