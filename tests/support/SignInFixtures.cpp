#include "support/SignInFixtures.h"

#include "account/SignupDialog.h"
#include "account/TwoFactorAuthDialog.h"
#include "support/MessagePump.h"
#include "ui/MainComponent.h"

namespace testsupport
{
juce::String utf8(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str());
}

juce::String bearerOf(const standin::RecordedRequest& request)
{
    const auto header = utf8(request.header("Authorization"));
    // Only the exact "Bearer " prefix counts: "Bearer abc" yields "abc", while "bearer abc" or a
    // missing header yields an empty string.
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
    // Only sms accounts get a phone number; every other contact type leaves it empty.
    account.phone = contactType == "sms" ? "+1 555 0199" : "";
    account.twoFactorRoad = road;
    account.verifiedTokenForm = form;
    return account;
}

void typeTwoFactorCode(TwoFactorAuthDialog& dialog, const juce::String& code)
{
    for (int i = 0; i < 6; ++i)
    {
        // Setting the text with notification runs each field's change handling, as typing does; a
        // code shorter than six digits leaves the remaining fields empty.
        dialog.otpFields[i]->setText(code.substring(i, i + 1), true);
        pumpMessages(5);
    }
}

bool sendSignUp(MainComponent& window, const juce::String& fullName, const juce::String& email,
                const juce::String& password)
{
    window.signupLinkButton.triggerClick();
    pumpMessages(20);
    if (window.signupDialog == nullptr)
        return false;

    auto& dialog = *window.signupDialog;
    dialog.fullNameEditor.setText(fullName);
    dialog.emailEditor.setText(email);
    dialog.passwordEditor.setText(password);
    dialog.confirmPasswordEditor.setText(password);
    dialog.signUpButton.triggerClick();
    return true;
}
} // namespace testsupport
