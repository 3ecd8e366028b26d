/*
 * Checks MainComponent's layout at its starting size of 800 by 720 and after resizing: which
 * controls each page shows when signed in and signed out, their exact bounds, the centred
 * navigation row, the terms link placed after the notice text, growth with a larger window,
 * clamping to zero when too small, and the one-time data fetch that resized() starts. harness.show
 * puts the window into a sign-in state and view before each check, and controlGroups names the
 * page controls so a failing expectation says which one.
 */
#include "app/AppState.h"
#include "support/LogCapture.h"
#include "support/MainComponentHarness.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace
{
using Rect = juce::Rectangle<int>;

// Every page control of the window, by name, grouped as the pages use them.
struct NamedControl
{
    // Printed with a failing expectation, since the pointer alone does not say which control it
    // is.
    const char* name;
    // Points into the window passed to controlGroups, so the entry is usable only while that
    // window lives.
    juce::Component* component;
};

// Controls that are shown or hidden together: a test case lists the visible groups, and every
// control of the other groups must be hidden.
enum Group
{
    navigation,
    signIn,
    homePage,
    testsPage,
    generatorPage,
    aiPage,
    accountPage,
    // The response graph is a group of its own because two pages show it, the generator and the
    // account page.
    graph,
    // Visible in every state tested.
    always,
    // Hidden in every state tested.
    never
};

// Builds the table of names and pointers for the given window; a control listed in two groups
// would be expected visible and hidden at once in some cases.
std::map<Group, std::vector<NamedControl>> controlGroups(MainComponent& c)
{
    return {
        {navigation,
         {{"homeButton", &c.homeButton},
          {"migrationButton", &c.migrationButton},
          {"syncTestsButton", &c.syncTestsButton},
          {"presetGeneratorButton", &c.presetGeneratorButton},
          {"aiAssistantButton", &c.aiAssistantButton},
          {"accountButton", &c.accountButton},
          {"playerButton", &c.playerButton}}},
        {signIn,
         {{"loginTitleLabel", &c.loginTitleLabel},
          {"emailLabel", &c.emailLabel},
          {"emailField", &c.emailField},
          {"passwordLabel", &c.passwordLabel},
          {"passwordField", &c.passwordField},
          {"showPasswordButton", &c.showPasswordButton},
          {"loginButton", &c.loginButton},
          {"loginHeadingLabel", &c.loginHeadingLabel},
          {"forgotPasswordLabel", &c.forgotPasswordLabel},
          {"needAccountLabel", &c.needAccountLabel},
          {"signupLinkButton", &c.signupLinkButton},
          {"featuresTitleLabel", &c.featuresTitleLabel},
          {"featureSyncLabel", &c.featureSyncLabel},
          {"featureAnswersLabel", &c.featureAnswersLabel},
          {"featurePresetsLabel", &c.featurePresetsLabel},
          {"noticesTitleLabel", &c.noticesTitleLabel},
          {"aiNoticeLabel", &c.aiNoticeLabel},
          {"termsLinkButton", &c.termsLinkButton},
          {"legalNoticeLabel", &c.legalNoticeLabel}}},
        {homePage,
         {{"welcomeTitleLabel", &c.welcomeTitleLabel},
          {"welcomeTextLabel", &c.welcomeTextLabel},
          {"downloadHintLabel", &c.downloadHintLabel},
          {"productLinkButton", &c.productLinkButton},
          {"hearingTestLinkButton", &c.hearingTestLinkButton}}},
        {testsPage,
         {{"testsTitleLabel", &c.testsTitleLabel},
          {"testsTable", &c.testsTable},
          {"sendResultsButton", &c.sendResultsButton},
          {"exportConsentLabel", &c.exportConsentLabel},
          {"statusLabel", &c.statusLabel}}},
        {generatorPage,
         {{"howToUseTitleLabel", &c.howToUseTitleLabel},
          {"howToUseLabel", &c.howToUseLabel},
          {"getStartedButton", &c.getStartedButton},
          {"randomizeButton", &c.randomizeButton},
          {"batchPresetsButton", &c.batchPresetsButton},
          {"generatorStatusLabel", &c.generatorStatusLabel},
          {"profileModeButton", &c.profileModeButton},
          {"cancelButton", &c.cancelButton},
          {"presetAiQuestionBox", &c.presetAiQuestionBox},
          {"presetAiSendButton", &c.presetAiSendButton},
          {"presetAiTranscript", &c.presetAiTranscript},
          {"presetAiStatusLabel", &c.presetAiStatusLabel}}},
        {aiPage,
         {{"aiQuestionBox", &c.aiQuestionBox},
          {"aiSendButton", &c.aiSendButton},
          {"aiChatTranscript", &c.aiChatTranscript},
          {"aiChatStatusLabel", &c.aiChatStatusLabel}}},
        {accountPage,
         {{"accountInfoLabel", &c.accountInfoLabel},
          {"twoFactorLabel", &c.twoFactorLabel},
          {"twoFactorToggle", &c.twoFactorToggle},
          {"emailCommunicationLabel", &c.emailCommunicationLabel},
          {"emailCommunicationToggle", &c.emailCommunicationToggle},
          {"logoutButton", &c.logoutButton}}},
        {graph, {{"filterResponseGraph", &c.filterResponseGraph}}},
        {always, {{"versionLabel", &c.versionLabel}, {"aiUsageLabel", &c.aiUsageLabel}}},
        {never, {{"testNewRandomizeButton", &c.testNewRandomizeButton}}},
    };
}

// Each test gets a fresh harness, and window is the component that harness owns.
class MainComponentLayout : public ::testing::Test
{
protected:
    testsupport::MainComponentHarness harness;
    MainComponent& window = harness.component();
};

TEST_F(MainComponentLayout, StartsOnTheSignInPageWithTheLoginFormReady)
{
    EXPECT_EQ(window.getWidth(), 800);
    EXPECT_EQ(window.getHeight(), 720);
    // The window starts on the HearingTests view even though Home is the toggled navigation
    // button; the signed-out state shows the sign-in page whatever the view.
    EXPECT_EQ(window.currentView, MainComponent::HearingTests);
    EXPECT_TRUE(window.loginButton.isEnabled());
    EXPECT_EQ(window.loginButton.getButtonText(), "Login");
    EXPECT_TRUE(window.homeButton.getToggleState());
    EXPECT_FALSE(window.syncTestsButton.getToggleState());
    EXPECT_FALSE(window.playerButton.isEnabled());
    // The player button starts disabled and drawn at alpha 0.4.
    EXPECT_FLOAT_EQ(window.playerButton.getAlpha(), 0.4f);
    EXPECT_EQ(window.aiUsageLabel.getText(), "AI Usage - Monthly: 0/400, Lifetime: 0/600");
    EXPECT_EQ(window.passwordField.getPasswordCharacter(), (juce::juce_wchar) '*');
    // The password field masks with '*', while the email field has password character 0 and shows
    // plain text.
    EXPECT_EQ(window.emailField.getPasswordCharacter(), (juce::juce_wchar) 0);
    EXPECT_EQ(window.testsTable.getHeader().getNumColumns(true), 3);
    EXPECT_EQ(window.hasShownPresetGeneratorAlert, false);
}

TEST_F(MainComponentLayout, EveryControlIsVisibleExactlyOnItsPagesForEachSignInState)
{
    // Twelve cases: all six views signed out, where only the sign-in page and the always-shown
    // controls appear whatever the view, then the same six signed in, where each view adds its own
    // group and the generator and account views also add the graph.
    const struct
    {
        bool signedIn;
        int view;
        std::set<Group> visibleGroups;
    } cases[] = {
        {false, MainComponent::Home, {signIn, always}},
        {false, MainComponent::HearingTests, {signIn, always}},
        {false, MainComponent::PresetGenerator, {signIn, always}},
        {false, MainComponent::AIAssistant, {signIn, always}},
        {false, MainComponent::Account, {signIn, always}},
        {false, MainComponent::Player, {signIn, always}},
        {true, MainComponent::Home, {navigation, homePage, always}},
        {true, MainComponent::HearingTests, {navigation, testsPage, always}},
        {true, MainComponent::PresetGenerator, {navigation, generatorPage, graph, always}},
        {true, MainComponent::AIAssistant, {navigation, aiPage, always}},
        {true, MainComponent::Account, {navigation, accountPage, graph, always}},
        {true, MainComponent::Player, {navigation, always}},
    };

    // Built once for this window; the pointers stay valid for the whole loop because the harness
    // keeps the window alive.
    const auto groups = controlGroups(window);
    for (const auto& testCase : cases)
    {
        // Switches state and view, then checks every control of every group against whether its
        // group is listed.
        harness.show(testCase.signedIn, testCase.view);
        for (const auto& [group, controls] : groups)
        {
            // For example, signed in on Player only navigation and always are listed, so homePage
            // controls such as welcomeTitleLabel must be hidden.
            const bool expected = testCase.visibleGroups.count(group) > 0;
            for (const auto& control : controls)
                EXPECT_EQ(control.component->isVisible(), expected)
                    << control.name << " signedIn=" << testCase.signedIn << " view=" << testCase.view;
        }
    }
}

TEST_F(MainComponentLayout, PageControlsTakeTheirBoundsAt800By720)
{
    // Each case names the state and view to show, one control, and its expected bounds at the
    // starting 800 by 720.
    const struct
    {
        bool signedIn;
        int view;
        // Pointer into this fixture's window, taken when the array is built.
        juce::Component* control;
        Rect expected;
        // Printed with the actual bounds when the case fails; a control checked on two pages
        // carries a suffix such as "(tests)".
        const char* name;
    } cases[] = {
        // Header and footer
        {false, MainComponent::HearingTests, &window.aiUsageLabel, {590, 10, 200, 25}, "aiUsageLabel"},
        {false, MainComponent::HearingTests, &window.loginTitleLabel, {0, 0, 800, 100}, "loginTitleLabel"},
        {false,
         MainComponent::HearingTests,
         &window.legalNoticeLabel,
         {10, 690, 380, 28},
         "legalNoticeLabel"},
        {false, MainComponent::HearingTests, &window.versionLabel, {410, 690, 380, 28}, "versionLabel"},
        // Sign-in page
        {false,
         MainComponent::HearingTests,
         &window.featuresTitleLabel,
         {40, 120, 340, 30},
         "featuresTitleLabel"},
        {false,
         MainComponent::HearingTests,
         &window.featureSyncLabel,
         {40, 160, 340, 25},
         "featureSyncLabel"},
        {false,
         MainComponent::HearingTests,
         &window.featureAnswersLabel,
         {40, 190, 340, 25},
         "featureAnswersLabel"},
        {false,
         MainComponent::HearingTests,
         &window.featurePresetsLabel,
         {40, 220, 340, 25},
         "featurePresetsLabel"},
        {false,
         MainComponent::HearingTests,
         &window.noticesTitleLabel,
         {40, 260, 340, 30},
         "noticesTitleLabel"},
        {false, MainComponent::HearingTests, &window.aiNoticeLabel, {40, 400, 340, 270}, "aiNoticeLabel"},
        {false,
         MainComponent::HearingTests,
         &window.loginHeadingLabel,
         {420, 120, 340, 30},
         "loginHeadingLabel"},
        {false, MainComponent::HearingTests, &window.emailLabel, {420, 160, 340, 30}, "emailLabel"},
        {false, MainComponent::HearingTests, &window.emailField, {420, 195, 340, 40}, "emailField"},
        {false, MainComponent::HearingTests, &window.passwordLabel, {420, 255, 340, 30}, "passwordLabel"},
        {false, MainComponent::HearingTests, &window.passwordField, {420, 290, 260, 40}, "passwordField"},
        {false,
         MainComponent::HearingTests,
         &window.showPasswordButton,
         {690, 290, 70, 40},
         "showPasswordButton"},
        {false, MainComponent::HearingTests, &window.loginButton, {420, 360, 150, 40}, "loginButton"},
        {false,
         MainComponent::HearingTests,
         &window.forgotPasswordLabel,
         {590, 360, 170, 40},
         "forgotPasswordLabel"},
        {false,
         MainComponent::HearingTests,
         &window.needAccountLabel,
         {440, 415, 320, 25},
         "needAccountLabel"},
        {false,
         MainComponent::HearingTests,
         &window.signupLinkButton,
         {470, 440, 300, 25},
         "signupLinkButton"},
        // Home page
        {true, MainComponent::Home, &window.welcomeTitleLabel, {20, 130, 760, 20}, "welcomeTitleLabel"},
        {true, MainComponent::Home, &window.welcomeTextLabel, {20, 180, 760, 145}, "welcomeTextLabel"},
        {true, MainComponent::Home, &window.downloadHintLabel, {20, 577, 760, 30}, "downloadHintLabel"},
        {true, MainComponent::Home, &window.productLinkButton, {235, 622, 150, 40}, "productLinkButton"},
        {true,
         MainComponent::Home,
         &window.hearingTestLinkButton,
         {415, 622, 150, 40},
         "hearingTestLinkButton"},
        // Sync Tests page
        {true, MainComponent::HearingTests, &window.testsTitleLabel, {20, 120, 760, 40}, "testsTitleLabel"},
        {true, MainComponent::HearingTests, &window.testsTable, {20, 160, 760, 360}, "testsTable"},
        {true,
         MainComponent::HearingTests,
         &window.sendResultsButton,
         {20, 550, 200, 40},
         "sendResultsButton"},
        {true,
         MainComponent::HearingTests,
         &window.exportConsentLabel,
         {230, 550, 550, 40},
         "exportConsentLabel"},
        {true, MainComponent::HearingTests, &window.statusLabel, {20, 610, 660, 30}, "statusLabel"},
        {true, MainComponent::HearingTests, &window.logoutButton, {700, 610, 80, 30}, "logoutButton (tests)"},
        // Preset Generator page
        {true,
         MainComponent::PresetGenerator,
         &window.filterResponseGraph,
         {480, 140, 300, 190},
         "graph (generator)"},
        {true,
         MainComponent::PresetGenerator,
         &window.howToUseTitleLabel,
         {20, 120, 456, 30},
         "howToUseTitleLabel"},
        {true, MainComponent::PresetGenerator, &window.howToUseLabel, {20, 150, 456, 180}, "howToUseLabel"},
        {true,
         MainComponent::PresetGenerator,
         &window.generatorStatusLabel,
         {20, 335, 456, 30},
         "generatorStatus"},
        {true,
         MainComponent::PresetGenerator,
         &window.getStartedButton,
         {30, 380, 180, 30},
         "getStartedButton"},
        {true,
         MainComponent::PresetGenerator,
         &window.randomizeButton,
         {30, 420, 180, 30},
         "randomizeButton"},
        {true,
         MainComponent::PresetGenerator,
         &window.batchPresetsButton,
         {30, 460, 180, 30},
         "batchPresetsButton"},
        {true,
         MainComponent::PresetGenerator,
         &window.profileModeButton,
         {30, 640, 180, 30},
         "profileModeButton"},
        {true, MainComponent::PresetGenerator, &window.cancelButton, {680, 340, 100, 30}, "cancelButton"},
        {true,
         MainComponent::PresetGenerator,
         &window.presetAiStatusLabel,
         {230, 600, 220, 20},
         "presetAiStatus"},
        {true,
         MainComponent::PresetGenerator,
         &window.presetAiQuestionBox,
         {230, 630, 450, 40},
         "presetAiQuestionBox"},
        {true,
         MainComponent::PresetGenerator,
         &window.presetAiSendButton,
         {685, 635, 90, 30},
         "presetAiSendButton"},
        {true,
         MainComponent::PresetGenerator,
         &window.presetAiTranscript,
         {230, 380, 550, 210},
         "presetAiTranscript"},
        // KAVO AI page
        {true, MainComponent::AIAssistant, &window.aiChatTranscript, {20, 120, 760, 500}, "aiChatTranscript"},
        {true,
         MainComponent::AIAssistant,
         &window.aiChatStatusLabel,
         {20, 630, 760, 20},
         "aiChatStatusLabel"},
        {true, MainComponent::AIAssistant, &window.aiQuestionBox, {20, 660, 760, 40}, "aiQuestionBox"},
        {true, MainComponent::AIAssistant, &window.aiSendButton, {705, 660, 70, 40}, "aiSendButton"},
        // Account page
        {true, MainComponent::Account, &window.accountInfoLabel, {60, 120, 680, 30}, "accountInfoLabel"},
        {true, MainComponent::Account, &window.twoFactorLabel, {60, 205, 310, 30}, "twoFactorLabel"},
        {true, MainComponent::Account, &window.twoFactorToggle, {370, 205, 30, 30}, "twoFactorToggle"},
        {true, MainComponent::Account, &window.emailCommunicationLabel, {60, 245, 310, 30}, "emailCommLabel"},
        {true,
         MainComponent::Account,
         &window.emailCommunicationToggle,
         {370, 245, 30, 30},
         "emailCommToggle"},
        {true, MainComponent::Account, &window.logoutButton, {60, 295, 150, 40}, "logoutButton (account)"},
        {true, MainComponent::Account, &window.filterResponseGraph, {100, 355, 600, 320}, "graph (account)"},
    };

    // The numbers hold together: the footer labels take 380 each with 10 at both ends (10 + 380 =
    // 390, 410 + 380 = 790), the password field and its button fill the email field's 340-wide
    // column (420 + 260 + 10 gap + 70 = 760), and aiSendButton sits inside the question box,
    // ending at 775 against the box's 780.
    for (const auto& testCase : cases)
    {
        // Each case shows its own state first, so one control, such as logoutButton or the graph,
        // can be checked on two pages.
        harness.show(testCase.signedIn, testCase.view);
        EXPECT_EQ(testCase.control->getBounds(), testCase.expected)
            << testCase.name << ": " << testCase.control->getBounds().toString();
    }
}

TEST_F(MainComponentLayout, NavigationRowIsCentredWithTenPixelGaps)
{
    harness.show(true, MainComponent::Home);
    const juce::TextButton* row[] = {&window.homeButton,        &window.migrationButton,
                                     &window.syncTestsButton,   &window.presetGeneratorButton,
                                     &window.aiAssistantButton, &window.accountButton,
                                     &window.playerButton};

    for (size_t i = 0; i < std::size(row); ++i)
    {
        // All seven buttons share y 60 and height 30.
        EXPECT_EQ(row[i]->getY(), 60);
        EXPECT_EQ(row[i]->getHeight(), 30);
        // Each button must be at least as wide as its label at font size 14 plus 40; the - 1 turns
        // the strict comparison into "at least".
        EXPECT_GT(row[i]->getWidth(), 40 + juce::Font(14.0f).getStringWidth(row[i]->getButtonText()) - 1);
        if (i > 0)
        {
            EXPECT_EQ(row[i]->getX(), row[i - 1]->getRight() + 10);
        }
    }

    // Centred means the two margins differ by at most 1, as when 41 spare pixels split into 20 and
    // 21.
    const int leftMargin = row[0]->getX();
    const int rightMargin = 800 - row[std::size(row) - 1]->getRight();
    EXPECT_LE(std::abs(leftMargin - rightMargin), 1);
}

TEST_F(MainComponentLayout, TermsLinkStandsAfterTheNoticeTextOnItsLastLine)
{
    harness.show(false, MainComponent::HearingTests);
    const auto bounds = window.termsLinkButton.getBounds();
    const auto font = window.aiNoticeLabel.getFont();
    // The link's bottom, 645 + 25 = 670, matches the notice label's bottom, 400 + 270.
    EXPECT_EQ(bounds.getY(), 645);
    EXPECT_EQ(bounds.getHeight(), 25);
    // Its x is 50 plus the width of the text before it in the notice label's font, and its width
    // is the link text plus 10, both within 1 pixel for rounding.
    EXPECT_NEAR(bounds.getX(), 50 + font.getStringWidthFloat("And you agree to our "), 1.0);
    EXPECT_NEAR(bounds.getWidth(), 10 + font.getStringWidthFloat("Terms and Conditions"), 1.0);
}

TEST_F(MainComponentLayout, WideningMovesRightAnchoredControlsAndHigherLengthensTheLists)
{
    harness.show(true, MainComponent::AIAssistant);
    // Growing by 100 in each direction moves anchored values by 100: aiUsageLabel x 590 to 690,
    // aiSendButton from (705, 660) to (805, 760), the transcript from 760 by 500 to 860 by 600.
    window.setSize(900, 820);
    EXPECT_EQ(window.aiUsageLabel.getBounds(), Rect(690, 10, 200, 25));
    EXPECT_EQ(window.aiChatTranscript.getBounds(), Rect(20, 120, 860, 600));
    EXPECT_EQ(window.aiSendButton.getBounds(), Rect(805, 760, 70, 40));
    // The footer label follows half the width instead: x 410 to 460 and width 380 to 430, while y
    // goes from 690 to 790.
    EXPECT_EQ(window.versionLabel.getBounds(), Rect(460, 790, 430, 28));

    harness.show(true, MainComponent::HearingTests);
    // The table grows the same way, from 760 by 360 to 860 by 460.
    EXPECT_EQ(window.testsTable.getBounds(), Rect(20, 160, 860, 460));
    // The columns stretch to the table's full width.
    const auto& header = window.testsTable.getHeader();
    // Columns 1 to 3 are the three columns the table starts with; their widths must add up to the
    // visible row width within 1.
    EXPECT_NEAR(header.getColumnWidth(1) + header.getColumnWidth(2) + header.getColumnWidth(3),
                window.testsTable.getVisibleRowWidth(), 1);
}

TEST_F(MainComponentLayout, TooSmallWindowGivesZeroSizedControlsNotNegativeOnes)
{
    harness.show(true, MainComponent::AIAssistant);
    // The transcript height is the window height less 220 (500 at 720, 600 at 820), which at 150
    // would be -70 and is held at 0.
    window.setSize(300, 150);
    EXPECT_EQ(window.aiChatTranscript.getHeight(), 0);
    // The question box only has to stay non-negative, not to be exactly 0.
    EXPECT_GE(window.aiQuestionBox.getHeight(), 0);

    harness.show(true, MainComponent::HearingTests);
    // Likewise the table, whose height is the window height less 360, would be -210 here and is
    // held at 0.
    EXPECT_EQ(window.testsTable.getHeight(), 0);
}

TEST_F(MainComponentLayout, OneTimeFetchRunsOncePerSignInAndKeepsTheUsageTextOnFailure)
{
    testsupport::LogCapture log;
    auto& state = AppState::getInstance();

    // resized() starts the fetch only when signed in with hasFetchedData false, then sets the
    // flag, so three resizes log the start once.
    state.setLoggedIn(true);
    window.hasFetchedData = false;
    for (int i = 0; i < 3; ++i)
        window.resized();

    // Counting lines rather than checking presence catches a second start, which would show as 2.
    EXPECT_EQ(log.count("resized(): Logged in and data not fetched yet - fetching data"), 1);
    EXPECT_EQ(log.count("resized(): AI usage data fetch failed"), 1);
    EXPECT_TRUE(window.hasFetchedData);
    // The fetch fails in the test, and the usage label keeps the text it started with.
    EXPECT_EQ(window.aiUsageLabel.getText(), "AI Usage - Monthly: 0/400, Lifetime: 0/600");

    // Signing in again re-arms it.
    window.hasFetchedData = false;
    window.resized();
    EXPECT_EQ(log.count("resized(): Logged in and data not fetched yet - fetching data"), 2);

    // The tests list request runs on the API thread and logs as it goes: let it end before the log
    // capture does.
    EXPECT_TRUE(window.waitForThreadToExit(30000));
}

// Signed out, changing the view or growing to 1000 by 900 leaves the email field visible and at
// the bounds it had on the HearingTests view, {420, 195, 340, 40} in the bounds table above.
TEST_F(MainComponentLayout, SignedOutOnAnotherPageLeavesTheSignInControlsWhereTheyWere)
{
    harness.show(false, MainComponent::HearingTests);
    const auto before = window.emailField.getBounds();
    harness.show(false, MainComponent::Account);
    window.setSize(1000, 900);
    EXPECT_TRUE(window.emailField.isVisible());
    EXPECT_EQ(window.emailField.getBounds(), before);
}
} // namespace
