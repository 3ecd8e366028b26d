#include "presets/ParameterValue.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The quick reading of a character range gives what reading the same text as a String gives, for plain
// numbers and for everything that has to go the long way.
TEST(ParameterValue, ReadingARangeAgreesWithReadingTheText)
{
    std::vector<juce::String> texts{
        "0", "-0", "+5", "12.5", "-3.25", "  7", "\t8.5", "5.", ".5", "-.5", ".", "-", "+", "", "007",
        "0.000123", "00000.0001", "1e5", "1E+05", "2.5e-3", "1e", "1e+", "1ex", "1e-400", "1e400", "1e0005",
        // Exponents too long for any integer: out of range, never a wrapped sum.
        "1e9999999999", "-1e99999999999999999999", "1e-9999999999", "1e+0000000000002", "1.5e290", "9.99e290",
        "123456789012345678901234", "0.000000000000000000000123456", "12345678901234567",
        "123456789012345678", "1.2345678901234567", "3.4e38", "3.5e38", "-1e39", "nan", "-nan", "NaN", "inf",
        "-inf", "Infinity", "0x10", "12,5", "12 34", "abc", "5abc", "5inf", "5nan", "--5", "+-5", "1..5",
        "1.2.3",
        "\xc2\xa0"
        "5",
        "5\xc2\xa0", "1e5.5", "4.2E1x"};
    juce::Random random(7);
    for (int i = 0; i < 2000; ++i)
        texts.push_back(juce::String((random.nextDouble() - 0.5) * std::pow(10.0, random.nextInt({-20, 21})),
                                     0, random.nextBool()));

    for (const auto& text : texts)
    {
        const char* const begin = text.toRawUTF8();
        const auto expected = parametervalue::toFloat(text);
        const auto actual = parametervalue::toFloat(begin, begin + std::strlen(begin));
        EXPECT_EQ(std::memcmp(&actual, &expected, sizeof(float)), 0)
            << text << ": " << actual << " vs " << expected;
    }

    // Only the range counts: the text after it is not read.
    const char* const row = "12.5,3,4";
    EXPECT_EQ(parametervalue::toFloat(row, row + 2), 12.0f);
    EXPECT_EQ(parametervalue::toFloat(row + 5, row + 5), 0.0f);
}
} // namespace
