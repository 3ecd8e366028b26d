/*
 * Tests the account page of the main window through a harness that shows it on the Account page.
 * It checks the placeholder user line and the two toggles at start, the "Not available"
 * substitution for an empty name or email, and that states fetched from the server set the toggles
 * without starting an update or opening an error dialog.
 */
#include "app/AppState.h"
#include "support/MainComponentHarness.h"
#include "support/MessagePump.h"
#include "support/UiDriving.h"
#include "ui/CustomErrorDialog.h"

#include <gtest/gtest.h>

namespace
{
class AccountPage : public ::testing::Test
{
protected:
    // Each test starts from a freshly shown Account page.
    AccountPage() { harness.show(true, MainComponent::Account); }

    testsupport::MainComponentHarness harness;
    MainComponent& window = harness.component();
};

TEST_F(AccountPage, StartsWithThePlaceholderLineAndBothTogglesOff)
{
    EXPECT_EQ(window.accountInfoLabel.getText(), "Name: User Name   Email: user@example.com");
    const std::initializer_list<juce::Component*> controls{
        &window.accountInfoLabel, &window.twoFactorLabel, &window.twoFactorToggle,
        &window.emailCommunicationLabel, &window.emailCommunicationToggle};
    for (auto* control : controls)
    {
        EXPECT_EQ(control->getParentComponent(), &window);
        EXPECT_TRUE(control->isVisible());
    }
    EXPECT_FALSE(window.twoFactorToggle.getToggleState());
    EXPECT_FALSE(window.emailCommunicationToggle.getToggleState());

    // Moving to the Home page hides the account controls.
    harness.show(true, MainComponent::Home);
    EXPECT_FALSE(window.twoFactorToggle.isVisible());
}

TEST_F(AccountPage, UserLineShowsNotAvailableForAnEmptyValue)
{
    const struct
    {
        const char* name;
        const char* email;
        const char* shown;
    } cases[] = {
        {"Ann Lee", "ann@example.com", "Name: Ann Lee   Email: ann@example.com"},
        {"", "ann@example.com", "Name: Not available   Email: ann@example.com"},
        {"Ann Lee", "", "Name: Ann Lee   Email: Not available"},
        {"", "", "Name: Not available   Email: Not available"},
    };

    for (const auto& c : cases)
    {
        // The fields alone change nothing; the line updates only when updateAccountUserInfo runs.
        window.accountUserName = c.name;
        window.accountUserEmail = c.email;
        window.updateAccountUserInfo();
        EXPECT_EQ(window.accountInfoLabel.getText(), c.shown);
    }
}

TEST_F(AccountPage, FetchedStatesMoveTheTogglesWithoutStartingAnUpdate)
{
    window.onEmailNotificationsStateFetched(true);
    window.onTwoFactorStateFetched(true);
    // Pumping lets any queued work run, so an update started by mistake would show in the flags
    // below.
    testsupport::pumpMessages(50);

    EXPECT_TRUE(window.emailCommunicationToggle.getToggleState());
    EXPECT_TRUE(window.twoFactorToggle.getToggleState());
    EXPECT_FALSE(window.emailPreferenceUpdateRunning);
    EXPECT_EQ(window.activeErrorDialog, nullptr);
}
} // namespace
