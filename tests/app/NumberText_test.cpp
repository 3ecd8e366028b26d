/*
 * Compares NumberText's general and fixed forms with juce::String's own conversions. The inputs
 * are fixed edge values: signed zero, values at the switch between plain and exponent forms,
 * halfway cases, huge and tiny magnitudes, infinities and NaN. To these are added 2000 random
 * values. Each value is also checked after narrowing to float, and in fixed form with 1, 2 and 4
 * places.
 */
#include "app/NumberText.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// The same text as the framework's own number formatting, for the values a profile analysis logs and for
// the ones where the forms switch or round.
TEST(NumberText, WritesWhatTheFrameworkWrites)
{
    std::vector<double> values{0.0,
                               -0.0,
                               12.0,
                               12.5,
                               -3.25,
                               1e-5,
                               0.0001,
                               0.00012345,
                               123456.0,
                               1234567.0,
                               999999.5,
                               2.29111f,
                               5.2750072,
                               7.3241653f,
                               8.231933,
                               0.05,
                               0.15,
                               0.25,
                               2.675,
                               1e300,
                               -1e-300,
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
    // A fixed seed makes the random values, and any failure, the same on every run.
    juce::Random random(42);
    for (int i = 0; i < 2000; ++i)
        values.push_back((random.nextDouble() - 0.5) * std::pow(10.0, random.nextInt({-8, 9})));

    for (const auto value : values)
    {
        EXPECT_EQ(NumberText::general(value), juce::String(value)) << value;
        EXPECT_EQ(NumberText::general((float) value), juce::String((float) value)) << value;
        for (const int places : {1, 2, 4})
            EXPECT_EQ(NumberText::fixed(value, places), juce::String(value, places))
                << value << " " << places;
    }
}
} // namespace
