#include "support/SignInFixtures.h"

#include "account/TwoFactorAuthDialog.h"
#include "support/MessagePump.h"

namespace testsupport
{
juce::String utf8(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str());
}

juce::String bearerOf(const standin::RecordedRequest& request)
{
    const auto header = utf8(request.header("Authorization"));
    return header.startsWith("Bearer ") ? header.fromFirstOccurrenceOf("Bearer ", false, false)
                                        : juce::String();
}

standin::Account twoFactorAccount(const std::string& contactType, standin::TwoFactorRoad road,
                                  standin::VerifiedTokenForm form)
{
    standin::Account account;
    account.email = twoFactorEmail;
    account.password = twoFactorPassword;
    account.fullName = "Grace Hopper";
    account.twoFactorContactType = contactType;
    account.phone = contactType == "sms" ? "+1 555 0199" : "";
    account.twoFactorRoad = road;
    account.verifiedTokenForm = form;
    return account;
}

void typeTwoFactorCode(TwoFactorAuthDialog& dialog, const juce::String& code)
{
    for (int i = 0; i < 6; ++i)
    {
        dialog.otpFields[i]->setText(code.substring(i, i + 1), true);
        pumpMessages(5);
    }
}
} // namespace testsupport
