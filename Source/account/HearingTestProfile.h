#pragma once

#include <juce_core/juce_core.h>
#include <optional>

// A downloaded hearing test as a hearing-profile CSV file: the test's clean data points merged into one
// row per frequency, written with CR LF line ends into the account's profile folder.
namespace hearingtests
{
// The file's header line, without its line end.
inline constexpr const char* profileCsvHeader = "freqReducedClean,rightResultsClean,leftResultsClean";

// General notation with six significant digits and '.' as the decimal point, whatever the process
// locale: 125, 12.5, 12.3457, 1e-05, 1.23457e+06.
juce::String formatNumber(double value);

// The rows of a clean-data answer, each "frequency,right,left\n", in ascending frequency order. Only an
// array yields rows: every element that is an object holding "frequency", "heard_db" and "ear" is a
// point ("right" and "left" set that ear's level, a later point wins; any other ear text only creates
// the row, whose levels start at 0). An empty array gives empty rows; anything else gives nothing.
std::optional<juce::String> rowsFromCleanData(const juce::var& answer);

// The whole file text: the header line, then the rows, every line ending in CR LF.
juce::String profileCsvText(const juce::String& rows);

// The file of a test in the account folder: the name made into one legal file-name component, plus
// ".csv". An invalid File when the result would not lie directly inside the folder.
juce::File profileFileForTest(const juce::File& accountFolder, const juce::String& testName);

// Replaces the file with the text through a temporary file in its folder. True only when the file now
// holds the whole text; on failure an existing file keeps what it held.
bool writeProfileFile(const juce::File& target, const juce::String& csvText);
} // namespace hearingtests
