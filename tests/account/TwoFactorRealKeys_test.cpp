// The two-factor code typed with real X key events, as fast as a quick typist or a typing tool types.
#include "account/TwoFactorAuthDialog.h"
#include "support/MessagePump.h"
#include "support/RealInput.h"

#include <gtest/gtest.h>

namespace
{
TEST(TwoFactorRealKeys, ASixDigitCodeTypedWithKeysTenMillisecondsApartArrivesWhole)
{
    testsupport::RealInput input;
    if (!input.isAvailable())
        GTEST_SKIP() << "the X server has no XTest extension";

    for (const int intervalMs : {10, 12, 90})
    {
        SCOPED_TRACE("keys " + std::to_string(intervalMs) + " ms apart");
        juce::Component window;
        window.setSize(800, 720);
        testsupport::showOnDesktop(window);
        input.focusWindowOf(window);

        juce::StringArray verified;
        auto dialog = TwoFactorAuthDialog::show(
            &window, "user@example.org", [&](const juce::String& code) { verified.add(code); }, [] {}, true);
        testsupport::pumpMessages(50);
        ASSERT_TRUE(dialog->otpFields[0]->hasKeyboardFocus(false));

        input.type("381946", intervalMs);
        // A loaded machine may still be handling the keys; a dropped digit never arrives.
        testsupport::pumpUntil([&] { return dialog->getEnteredCode().length() == 6; }, 5000);
        EXPECT_EQ(dialog->getEnteredCode(), "381946");
        ASSERT_TRUE(dialog->verifyButton.isEnabled());

        input.click(dialog->verifyButton);
        EXPECT_EQ(verified, juce::StringArray{"381946"});

        dialog.reset();
        window.removeFromDesktop();
        testsupport::pumpMessages(20);
    }
}
} // namespace
