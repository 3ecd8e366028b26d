// The navigation pills and the in-window dialogs driven with real X input events: the mouse-down and
// mouse-up come from the window system, so a pill's click walks its radio group as a user's click does.
#include "support/LogCapture.h"
#include "support/MainComponentHarness.h"
#include "support/MessagePump.h"
#include "support/RealInput.h"
#include "ui/CustomErrorDialog.h"
#include "ui/CustomNotificationDialog.h"
#include "ui/ExportWarningDialog.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{
// Counted in the navigation test: it must appear exactly once when the Preset Generator pill is
// clicked and never for the other pills.
const juce::String profilesReread = "Reinitializing hearing profiles before accessing Preset Generator";

// The constructor shows the signed-in Home page on the desktop and gives its window input focus
// before SetUp runs. Real clicks from the window system need the window on screen and focused.
class RealInputNavigation : public ::testing::Test
{
protected:
    RealInputNavigation()
    {
        harness.show(true, MainComponent::Home);
        testsupport::showOnDesktop(window);
        input.focusWindowOf(window);
    }

    void SetUp() override
    {
        // Skipping in SetUp also skips the test body, so no click is attempted without XTest.
        if (!input.isAvailable())
            GTEST_SKIP() << "the X server has no XTest extension";
    }

    // Collects the toggled-on pills in a fixed order. The player pill is included although no page
    // uses it, so a lit player pill makes the single-pill comparison fail.
    juce::Array<juce::Button*> litPills()
    {
        juce::Array<juce::Button*> lit;
        for (auto* pill : {&window.homeButton, &window.syncTestsButton, &window.presetGeneratorButton,
                           &window.aiAssistantButton, &window.accountButton, &window.playerButton})
            if (pill->getToggleState())
                lit.add(pill);
        return lit;
    }

    // The in-window dialogs, notices and overlays still on screen.
    int visibleDialogs()
    {
        int count = 0;
        // Only direct children of the window that are one of the three dialog classes count, and
        // hidden ones are left out.
        for (auto* child : window.getChildren())
            if (child->isVisible() && (dynamic_cast<CustomErrorDialog*>(child) != nullptr ||
                                       dynamic_cast<CustomNotificationDialog*>(child) != nullptr ||
                                       dynamic_cast<ExportWarningDialog*>(child) != nullptr))
                ++count;
        return count;
    }

    // Clicks the button a user would press on each dialog the window still holds: OK for the error
    // and notification dialogs, cancel for the export notice, agree for the generator notice. A
    // null pointer or a dialog that is not showing is passed over.
    void closeOpenDialogs()
    {
        const auto clickIfShowing = [this](juce::Component* dialog, juce::Button& button)
        {
            // isShowing also needs every parent to be visible, so a dialog the window keeps but
            // has hidden gets no click.
            if (dialog != nullptr && dialog->isShowing())
                input.click(button);
        };
        if (auto* dialog = window.activeErrorDialog.get())
            clickIfShowing(dialog, dialog->okButton);
        if (auto* dialog = window.activeNotificationDialog.get())
            clickIfShowing(dialog, dialog->okButton);
        if (auto* dialog = window.dataExportNoticeDialog.get())
            clickIfShowing(dialog, dialog->cancelButton);
        if (auto* dialog = window.presetGeneratorNoticeDialog.get())
            clickIfShowing(dialog, dialog->agreeButton);
    }

    // The harness must be declared first: window is a reference into it, and the constructor body
    // uses both window and input.
    testsupport::MainComponentHarness harness;
    MainComponent& window = harness.component();
    testsupport::RealInput input;
};

TEST_F(RealInputNavigation, EachPillSwitchWithOrWithoutADialogOpenLeavesOnePillLitAndItsPageShown)
{
    // A pill, the view its click must select, and a control on that page whose isShowing proves
    // the page is up.
    struct Page
    {
        const char* name;
        juce::Button& pill;
        int view;
        juce::Component& shown;
    };
    const Page pages[] = {
        {"Beta", window.homeButton, MainComponent::Home, window.productLinkButton},
        {"Sync Tests", window.syncTestsButton, MainComponent::HearingTests, window.testsTable},
        {"KAVO AI", window.aiAssistantButton, MainComponent::AIAssistant, window.aiSendButton},
        {"Account", window.accountButton, MainComponent::Account, window.logoutButton},
        {"Preset Generator", window.presetGeneratorButton, MainComponent::PresetGenerator,
         window.randomizeButton}};

    // Each opens its dialog the way the user does where a click opens it.
    struct Dialog
    {
        const char* name;
        std::function<void()> open;
    };
    // The first entry opens nothing, giving a run of each pill switch with no dialog at all.
    const Dialog dialogs[] = {
        {"no dialog", [] {}},
        {"Preset Generator Features notice",
         [&]
         {
             // Cleared so this click shows the first-visit notice even after an earlier run has
             // shown it.
             window.hasShownPresetGeneratorAlert = false;
             input.click(window.presetGeneratorButton);
             ASSERT_NE(window.presetGeneratorNoticeDialog, nullptr);
         }},
        {"error dialog", [&] { window.showErrorDialog("Operation Error", "Something went wrong."); }},
        {"Data Export Notice",
         [&]
         {
             input.click(window.syncTestsButton);
             // Enabled by hand so the real click on the button that follows is not ignored.
             window.sendResultsButton.setEnabled(true);
             input.click(window.sendResultsButton);
             ASSERT_NE(window.dataExportNoticeDialog, nullptr);
         }},
        {"migration notice", [&] { window.showMigrationCompleteNotification(3); }},
        {"2FA setup dialog",
         [&]
         {
             input.click(window.accountButton);
             // Set off without a notification, so the real click turns it on and opens the setup,
             // which the assertion then checks.
             window.twoFactorToggle.setToggleState(false, juce::dontSendNotification);
             input.click(window.twoFactorToggle);
             ASSERT_NE(window.twoFactorSetupLink, nullptr);
         }},
    };

    // Every dialog meets every page: 6 times 5 gives 30 runs. Each run starts from the view the
    // previous one left, and closeOpenDialogs at its end lets the next dialog open on a clear
    // window.
    for (const auto& dialog : dialogs)
        for (const auto& page : pages)
        {
            SCOPED_TRACE(std::string(dialog.name) + ", then the " + page.name + " pill");
            dialog.open();
            // Recorded only for the failure message below.
            const bool fromThePresetGenerator = window.currentView == MainComponent::PresetGenerator;

            // Started after dialog.open, so lines logged while opening the dialog, such as the
            // visit in the generator-notice case, are not counted.
            testsupport::LogCapture log;
            input.click(page.pill);

            EXPECT_EQ(window.currentView, page.view);
            EXPECT_EQ(litPills(), juce::Array<juce::Button*>{&page.pill});
            EXPECT_TRUE(page.shown.isShowing());
            // Leaving the generator page is no visit to it.
            EXPECT_EQ(log.count(profilesReread), &page.pill == &window.presetGeneratorButton ? 1 : 0)
                << "from the generator page: " << fromThePresetGenerator;
            if (&page.pill == &window.presetGeneratorButton)
            {
                // Visiting the generator closes what was open besides its own first-visit notice.
                for (auto* stillOpen : std::initializer_list<juce::Component*>{
                         window.activeErrorDialog.get(), window.dataExportNoticeDialog.get()})
                    EXPECT_TRUE(stillOpen == nullptr || !stillOpen->isShowing());
            }

            // Whatever is still open goes with its own button, as a user closes it.
            closeOpenDialogs();
            EXPECT_EQ(visibleDialogs(), 0);
        }
}
} // namespace
