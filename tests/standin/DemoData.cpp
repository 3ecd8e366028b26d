/*
 * Builds the demo accounts and their hearing tests from one fixed table of band frequencies, each
 * with a normal-hearing level. For every band, a test adds a per-ear loss curve to the normal
 * level and rounds to a tenth of a dB, giving one right and one left point. A loss curve is flat
 * below its knee and rises by a fixed slope per octave above it. The same table also feeds
 * standardBandFrequencies, so the tests and that list always share one set of frequencies in one
 * order.
 */
#include "DemoData.h"

#include <cmath>
#include <functional>

namespace standin
{
namespace
{
// One row of the band table: a frequency in Hz and the level a normal ear hears there.
struct Band
{
    double frequency;
    double normalLevel; // dB heard by a listener with normal hearing
};

const std::vector<Band>& bands()
{
    // Built once on first call and then shared; its order is the order of the points in every test
    // and of standardBandFrequencies.
    static const std::vector<Band> table{
        {125, 28.3},   {250, 17.6},   {500, 10.5},   {750, 8.5},    {1000, 8.5},   {1400, 9.3},
        {2000, 4.8},   {2500, 1.9},   {3000, 0.4},   {3525, 0.0},   {3800, 0.3},   {4000, 0.7},
        {4200, 1.3},   {4800, 3.6},   {5000, 4.6},   {5550, 7.7},   {6000, 10.4},  {6200, 11.6},
        {7000, 15.5},  {7750, 18.1},  {8000, 18.7},  {8500, 19.7},  {9000, 20.2},  {10000, 20.0},
        {10800, 18.9}, {11200, 18.3}, {12000, 17.8}, {12500, 18.5}, {13400, 21.7}, {14000, 24.4},
        {14500, 26.5}, {15000, 28.5}, {16000, 34.0}, {17000, 42.6}, {18000, 51.0}, {19000, 54.7},
        {20000, 49.0}};
    return table;
}

double roundedToTenth(double value)
{
    // Example: 10.46 becomes 104.6, rounds to 105 and gives back 10.5; halves round away from
    // zero, as std::round does.
    return std::round(value * 10.0) / 10.0;
}

// Loss in dB that grows by `slope` per octave above `kneeHz`, on top of `flat`.
std::function<double(double)> loss(double flat, double kneeHz, double slope)
{
    // Example for loss(2.0, 2000.0, 9.0): at 1000 Hz only the flat 2 applies; at 8000 Hz log2(4)
    // is 2, so 2 + 9 * 2 = 20 dB.
    return [=](double frequency)
    { return flat + (frequency > kneeHz ? slope * std::log2(frequency / kneeHz) : 0.0); };
}

HearingTest makeTest(std::string id, std::string name, std::string createdAt,
                     const std::function<double(double)>& rightLoss,
                     const std::function<double(double)>& leftLoss)
{
    // Points start empty and gain two entries per band, right before left, so the 37 bands give 74
    // points.
    HearingTest test{std::move(id), std::move(name), std::move(createdAt), {}};
    for (const auto& band : bands())
    {
        // Example: band 8000 Hz with normal level 18.7 and a right loss of 20.0 gives a right
        // point of 38.7.
        test.points.push_back(
            {band.frequency, roundedToTenth(band.normalLevel + rightLoss(band.frequency)), "right"});
        test.points.push_back(
            {band.frequency, roundedToTenth(band.normalLevel + leftLoss(band.frequency)), "left"});
    }
    return test;
}
} // namespace

const std::vector<double>& standardBandFrequencies()
{
    // The lambda runs once, on the first call; the returned reference then stays valid for the
    // rest of the program.
    static const std::vector<double> frequencies = []
    {
        std::vector<double> list;
        for (const auto& band : bands())
            list.push_back(band.frequency);
        return list;
    }();
    return frequencies;
}

std::vector<HearingTest> demoHearingTests()
{
    // The ids are digit strings, so the hearing-test routes send them as JSON numbers.
    return {makeTest("101", "Demo Mild High-Frequency Loss", "2024-03-12T09:41:27Z", loss(2.0, 2000.0, 9.0),
                     loss(3.0, 2000.0, 11.0)),
            makeTest("102", "Demo Moderate Loss", "2024-06-03T15:02:10Z", loss(14.0, 1000.0, 6.0),
                     loss(12.0, 1000.0, 7.5)),
            makeTest("103", "Demo Near Normal", "2024-09-21T18:20:45Z", loss(1.0, 4000.0, 2.0),
                     loss(0.5, 4000.0, 2.5))};
}

std::vector<Account> demoAccounts(const std::string& demoTwoFactorContactType, TwoFactorRoad road)
{
    // The first account takes its two-factor contact type and road from the caller.
    Account demo;
    demo.email = demoEmail;
    demo.password = demoPassword;
    demo.fullName = "Demo User";
    demo.phone = "+1 555 0100";
    demo.twoFactorContactType = demoTwoFactorContactType;
    demo.twoFactorRoad = road;
    demo.hearingTests = demoHearingTests();

    // The second account copies everything from the first, including password, phone and tests,
    // then overrides email, name and its two-factor setup.
    Account twoFactor = demo;
    twoFactor.email = demoTwoFactorEmail;
    twoFactor.fullName = "Demo Two-Factor User";
    twoFactor.twoFactorContactType = "email";
    twoFactor.twoFactorRoad = TwoFactorRoad::contactType;
    return {demo, twoFactor};
}
} // namespace standin
