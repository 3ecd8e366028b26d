#pragma once

#include "StandinTypes.h"

#include <string>
#include <vector>

namespace standin
{
// The accounts the stand-in executable starts with. The passwords are known to everyone who reads
// the README: these accounts hold made-up data on a server that only listens on loopback.
constexpr const char* demoEmail = "demo@kavo.example";
constexpr const char* demoTwoFactorEmail = "demo-2fa@kavo.example";
constexpr const char* demoPassword = "KavoDemo1";

// A few hearing tests at the 37 standard band frequencies, both ears.
std::vector<HearingTest> demoHearingTests();

// The demo account (two-factor authentication as given: "" for off, "email", "sms") and the second
// demo account, which always asks for a code sent by e-mail.
std::vector<Account> demoAccounts(const std::string& demoTwoFactorContactType, TwoFactorRoad road);

// The 37 standard band frequencies in Hz, ascending.
const std::vector<double>& standardBandFrequencies();
} // namespace standin
