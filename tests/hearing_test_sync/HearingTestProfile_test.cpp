/*
 * Tests the path from a hearing test's clean-data JSON to a profile file on disk. The JSON array
 * is merged into one row per frequency, with numbers in a six-digit form that no global locale can
 * change. The rows then get a header and CR LF line ends, a test name picks a file directly inside
 * the account folder, and the text is written so that a failed write leaves any old file as it
 * was.
 */
#include "account/HearingTestProfile.h"
#include "support/TempRoots.h"
#include "support/UnwritableFolder.h"

#include <gtest/gtest.h>
#include <locale>

namespace
{
using hearingtests::formatNumber;
using hearingtests::rowsFromCleanData;

// A C++ locale that writes numbers the way much of Europe does: "1.234,5".
struct CommaDecimals : std::numpunct<char>
{
    // Comma as the decimal point, so a number written through the global locale would show "12,5"
    // instead of the expected "12.5".
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Groups digits in threes with '.', so a locale-aware stream would write 1234567 as
    // "1.234.567"; the expected strings show formatNumber applies no grouping.
    std::string do_grouping() const override { return "\3"; }
};

// Makes CommaDecimals the global C++ locale for its lifetime and puts back the previous locale in
// the destructor, so tests that run later see the locale they started with.
class ScopedCommaLocale
{
public:
    // std::locale::global returns the locale it replaces, which is kept here; the new locale owns
    // the facet created with new and deletes it when the last copy goes.
    ScopedCommaLocale()
        : previous(std::locale::global(std::locale(std::locale::classic(), new CommaDecimals)))
    {
    }
    ~ScopedCommaLocale() { std::locale::global(previous); }

private:
    std::locale previous;
};

// An unparsable text gives a void var, which rowsFromCleanData must refuse like any other value
// that is not an array.
juce::var json(const char* text)
{
    return juce::JSON::parse(text);
}

// Reads raw bytes rather than text lines, so CR LF line ends are compared exactly.
juce::String bytesOf(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return block.toString();
}
} // namespace

// Traced cases: 12.3456789 keeps six significant digits as 12.3457; 1234567 needs seven, so it
// switches to the exponent form 1.23457e+06; 999999.7 rounds to 1000000 at six digits and
// therefore also becomes 1e+06.
TEST(HearingTestProfile, NumbersHaveSixSignificantDigitsAndAPointWhateverTheLocale)
{
    // Held for the whole loop, so any locale-dependent formatting inside formatNumber would show
    // up as a ',' point or '.' group separators.
    const ScopedCommaLocale commaLocale;

    const std::pair<double, const char*> cases[] = {
        {125, "125"},       {1000, "1000"},
        {12.5, "12.5"},     {-10, "-10"},
        {0, "0"},           {12.3456789, "12.3457"},
        {0.00001, "1e-05"}, {1234567, "1.23457e+06"},
        {-3.25, "-3.25"},   {0.0001, "0.0001"},
        {123456, "123456"}, {999999.7, "1e+06"},
        {20000.0, "20000"}, {-0.000123456789, "-0.000123457"},
        {1e100, "1e+100"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(formatNumber(value), expected) << value;
}

// Each row is "frequency,right,left", and an ear with no point is written as 0: in the first case
// 500 Hz has only a right point of 20, giving "500,20,0".
TEST(HearingTestProfile, PointsMergeIntoOneRowPerFrequencyInAscendingOrder)
{
    struct Case
    {
        const char* answer;
        const char* rows;
    };
    const Case cases[] = {
        // Both ears at one frequency, one ear at another; listed out of order.
        {R"([{"frequency":1000,"heard_db":10,"ear":"right"},{"frequency":500,"heard_db":20,"ear":"right"},
            {"frequency":1000,"heard_db":15,"ear":"left"}])",
         "500,20,0\n1000,10,15\n"},
        // Descending input still comes out ascending; numeric order, not text order.
        {R"([{"frequency":8000,"heard_db":1,"ear":"left"},{"frequency":125,"heard_db":2,"ear":"left"},
            {"frequency":20,"heard_db":3,"ear":"left"}])",
         "20,0,3\n125,0,2\n8000,0,1\n"},
        // An ear that differs only in case creates the row and sets nothing.
        {R"([{"frequency":250,"heard_db":30,"ear":"Right"}])", "250,0,0\n"},
        // A later point for the same frequency and ear wins.
        {R"([{"frequency":250,"heard_db":30,"ear":"right"},{"frequency":250,"heard_db":35.5,"ear":"right"}])",
         "250,35.5,0\n"},
        // Points without all three keys, and elements that are not objects, are skipped.
        {R"([{"frequency":250,"heard_db":30},{"heard_db":1,"ear":"left"},7,"x",
            {"frequency":250.0,"heard_db":-5,"ear":"left","extra":true}])",
         "250,0,-5\n"},
        // Numbers are written in the six-digit form.
        {R"([{"frequency":1234567,"heard_db":12.3456789,"ear":"right"},{"frequency":0.00001,"heard_db":1,"ear":"left"}])",
         "1e-05,0,1\n1.23457e+06,12.3457,0\n"},
        {"[]", ""},
    };
    for (const auto& c : cases)
    {
        // An empty array is still an engaged optional, holding the empty string.
        const auto rows = rowsFromCleanData(json(c.answer));
        ASSERT_TRUE(rows.has_value()) << c.answer;
        EXPECT_EQ(*rows, c.rows) << c.answer;
    }
}

// Only a top-level array is accepted; even an object with all three point keys yields no rows.
TEST(HearingTestProfile, OnlyAnArrayYieldsRows)
{
    for (const auto* answer : {R"({"detail":"Not found."})", R"({"frequency":1,"heard_db":2,"ear":"right"})",
                               "<html><body>Bad gateway</body></html>", "", "42", "\"text\""})
        EXPECT_FALSE(rowsFromCleanData(json(answer)).has_value()) << answer;
}

// Each "\n" becomes "\r\n" after the header line, and an empty row text yields just the header.
TEST(HearingTestProfile, FileTextIsTheHeaderAndRowsWithCrLfLineEnds)
{
    EXPECT_EQ(hearingtests::profileCsvText("500,20,0\n1000,10,15\n"),
              "freqReducedClean,rightResultsClean,leftResultsClean\r\n500,20,0\r\n1000,10,15\r\n");
    EXPECT_EQ(hearingtests::profileCsvText(""), "freqReducedClean,rightResultsClean,leftResultsClean\r\n");
    // A line end that is already CR LF is left as it is.
    EXPECT_EQ(hearingtests::profileCsvText("1,2,3\r\n"),
              "freqReducedClean,rightResultsClean,leftResultsClean\r\n1,2,3\r\n");
}

// Names that climb out with "..", absolute paths, backslash paths, device names, line breaks and
// leading dots must all still map to a file whose parent is the folder, whose name ends in ".csv"
// and does not start with '.'.
TEST(HearingTestProfile, EveryTestNameGivesAFileDirectlyInsideTheAccountFolder)
{
    const testsupport::TempRoots roots;
    const auto folder = roots.shared().getChildFile("lib/profile/Server/account");

    EXPECT_EQ(hearingtests::profileFileForTest(folder, "Test 1"), folder.getChildFile("Test 1.csv"));
    EXPECT_EQ(hearingtests::profileFileForTest(folder, "Left ear (2024)"),
              folder.getChildFile("Left ear (2024).csv"));

    for (const auto* name : {"../../../../etc/passwd", "..", ".", "", "/etc/cron.d/x", "..\\..\\evil",
                             "C:\\Windows\\x", "a/../../b", "CON", "line\nbreak", "~root", ".hidden"})
    {
        const auto file = hearingtests::profileFileForTest(folder, name);
        ASSERT_NE(file, juce::File()) << name;
        EXPECT_EQ(file.getParentDirectory(), folder) << name;
        EXPECT_TRUE(file.getFileName().endsWith(".csv")) << name;
        EXPECT_FALSE(file.getFileName().startsWithChar('.')) << name;
    }
    // With no folder there is no file: the result is an empty File.
    EXPECT_EQ(hearingtests::profileFileForTest({}, "Test 1"), juce::File());
}

// The target must hold exactly the new text, and a failed write must leave no extra file behind.
TEST(HearingTestProfile, WritingReplacesTheFileWholeAndReportsAFailedWrite)
{
    const testsupport::TempRoots roots;
    const auto folder = roots.shared().getChildFile("lib/profile/Server/account");
    ASSERT_TRUE(folder.createDirectory());
    const auto target = folder.getChildFile("Test 1.csv");

    const auto text = hearingtests::profileCsvText("500,20,0\n");
    ASSERT_TRUE(hearingtests::writeProfileFile(target, text));
    EXPECT_EQ(bytesOf(target), text);
    // Counting only visible children: exactly one means the write left no visible extra file
    // beside the target.
    EXPECT_EQ(folder.getNumberOfChildFiles(
                  juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
              1);

    // Missing folder: nothing written, failure reported.
    EXPECT_FALSE(hearingtests::writeProfileFile(roots.shared().getChildFile("missing/x.csv"), text));
    // An empty File target is refused as well.
    EXPECT_FALSE(hearingtests::writeProfileFile({}, text));

    // Unwritable folder: the old file stays as it was.
    {
        const testsupport::UnwritableFolder locked(folder);
        // Where folder permissions do not stop writes, the failure cannot be produced, so the test
        // is skipped.
        if (!locked.isEffective())
            GTEST_SKIP() << "folder permissions do not stop writes here";
        EXPECT_FALSE(hearingtests::writeProfileFile(target, hearingtests::profileCsvText("1,2,3\n")));
    }
    EXPECT_EQ(bytesOf(target), text);
    // This count includes hidden files, so the failed write left no hidden temporary file either.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1);
}
