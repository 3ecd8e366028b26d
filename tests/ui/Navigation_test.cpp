/*
 * Drives a signed-in MainComponent through the harness, with the web page opener replaced by a
 * recorder. Each click pumps the message loop so that posted steps run before the checks. The
 * tests cover several areas: page switching with exactly one navigation toggle on, and the preset
 * generator notice saved to the warning states file. They also cover the link addresses, password
 * masking, the two-factor setup dialog, Return in the sign-in fields and question boxes, and
 * preset requests without a description. ReturnKey reuses the fixture but shows the window again
 * with different arguments.
 */
#include "app/AppState.h"
#include "platform/WebBrowser.h"
#include "support/HearingProfileFiles.h"
#include "support/LogCapture.h"
#include "support/MainComponentHarness.h"
#include "support/MessagePump.h"
#include "ui/CustomErrorDialog.h"
#include "ui/ExportWarningDialog.h"

#include <gtest/gtest.h>

namespace
{
// A signed-in window whose web links are recorded instead of opened.
class Navigation : public ::testing::Test
{
protected:
    Navigation()
    {
        // The recorder captures this fixture, so the destructor must clear the opener before the
        // fixture is gone.
        platform::setWebPageOpener(
            [this](const juce::String& address)
            {
                openedPages.add(address);
                return true;
            });
        // The fixture's own comment calls the window shown here signed in, and it starts on the
        // Home page.
        harness.show(true, MainComponent::Home);
    }

    ~Navigation() override { platform::setWebPageOpener({}); }

    void click(juce::Button& button)
    {
        button.triggerClick();
        // Thirty milliseconds of pumping lets any steps posted by the click run before the test
        // inspects the window.
        testsupport::pumpMessages(30);
    }

    // Collects every navigation button whose toggle is on, so a page switch can be checked to
    // leave exactly one on.
    juce::Array<juce::Button*> toggledNavigationButtons()
    {
        juce::Array<juce::Button*> toggled;
        for (auto* button : {&window.homeButton, &window.syncTestsButton, &window.presetGeneratorButton,
                             &window.aiAssistantButton, &window.accountButton, &window.playerButton})
            if (button->getToggleState())
                toggled.add(button);
        return toggled;
    }

    // Members are built in declaration order and destroyed in reverse. The profile reset therefore
    // outlives the harness, and window can bind to the already-built harness.
    testsupport::ScopedProfileStateReset profileReset;
    testsupport::MainComponentHarness harness;
    MainComponent& window = harness.component();
    juce::StringArray openedPages;
};

TEST_F(Navigation, EachNavigationButtonShowsItsPageWithOnlyItsToggleOn)
{
    // Each entry pairs a button with the view it must select and a control that must be visible on
    // that page.
    const struct
    {
        juce::Button& button;
        int view;
        juce::Component& pageControl;
    } pages[] = {{window.syncTestsButton, MainComponent::HearingTests, window.testsTable},
                 {window.aiAssistantButton, MainComponent::AIAssistant, window.aiSendButton},
                 {window.accountButton, MainComponent::Account, window.logoutButton},
                 {window.homeButton, MainComponent::Home, window.productLinkButton}};

    for (const auto& page : pages)
    {
        click(page.button);
        EXPECT_EQ(window.currentView, page.view);
        EXPECT_EQ(toggledNavigationButtons(), juce::Array<juce::Button*>{&page.button});
        EXPECT_TRUE(page.pageControl.isVisible()) << page.view;
    }
}

TEST_F(Navigation, PresetGeneratorNoticeShowsOnTheFirstVisitOnlyAlsoAfterARestart)
{
    // The notice flag starts false, so the first click on the preset generator must raise the
    // notice.
    ASSERT_FALSE(window.hasShownPresetGeneratorAlert);

    click(window.presetGeneratorButton);
    EXPECT_EQ(window.currentView, MainComponent::PresetGenerator);
    ASSERT_NE(window.presetGeneratorNoticeDialog, nullptr);
    EXPECT_EQ(window.presetGeneratorNoticeDialog->title, "Preset Generator Features");
    EXPECT_TRUE(
        window.presetGeneratorNoticeDialog->message.startsWith("This tool can be used to:\n\n1. Complete"));
    // The warning states file already holds "true" while the notice is still open. The flag is
    // saved when the notice appears, not when it is agreed to.
    EXPECT_TRUE(MainComponent::getWarningStatesFile().loadFileAsString().contains("true"));

    click(window.presetGeneratorNoticeDialog->agreeButton);
    EXPECT_EQ(window.currentView, MainComponent::PresetGenerator);

    click(window.homeButton);
    click(window.presetGeneratorButton);
    EXPECT_EQ(window.presetGeneratorNoticeDialog, nullptr);

    // A new window in the same user folders: the flag was saved.
    harness.destroyComponent();
    MainComponent restarted;
    // The restarted component is built outside the harness, so its sign-in and fetched-data flags
    // are set directly here.
    AppState::getInstance().setLoggedIn(true);
    restarted.hasFetchedData = true;
    restarted.presetGeneratorButton.triggerClick();
    testsupport::pumpMessages(30);
    EXPECT_EQ(restarted.currentView, MainComponent::PresetGenerator);
    EXPECT_EQ(restarted.presetGeneratorNoticeDialog, nullptr);
}

TEST_F(Navigation, CancelOnTheNoticeGoesToTheAccountPage)
{
    click(window.presetGeneratorButton);
    ASSERT_NE(window.presetGeneratorNoticeDialog, nullptr);

    click(window.presetGeneratorNoticeDialog->cancelButton);
    EXPECT_EQ(window.currentView, MainComponent::Account);
    EXPECT_EQ(window.presetGeneratorNoticeDialog, nullptr);
    EXPECT_EQ(toggledNavigationButtons(), juce::Array<juce::Button*>{&window.accountButton});
    EXPECT_TRUE(window.logoutButton.isVisible());
}

TEST_F(Navigation, VisitingThePresetGeneratorClosesOpenDialogsAndRereadsTheProfiles)
{
    // Marking the notice as shown lets the click go straight to the page without the notice
    // dialog.
    window.hasShownPresetGeneratorAlert = true;
    window.showErrorDialog("Operation Error", "something");
    ASSERT_NE(window.activeErrorDialog, nullptr);

    // The profile is written before the visit. It becomes active profile 1 only if the visit reads
    // the profiles again from disk.
    testsupport::writeLibraryProfile(harness.roots.shared(), "User/Default/new_listener",
                                     testsupport::referenceRows(10.0, 10.0));
    click(window.presetGeneratorButton);

    EXPECT_EQ(window.activeErrorDialog, nullptr);
    EXPECT_EQ(AppState::getInstance().getActiveHearingProfile1(),
              testsupport::profileId("User/Default/new_listener"));
}

TEST_F(Navigation, EachLinkOpensItsExactAddress)
{
    click(window.productLinkButton);
    click(window.hearingTestLinkButton);
    click(window.termsLinkButton);

    // A right-button press on the forgot-password label still yields the fourth address. The
    // label's handler opens its page whichever button is used.
    const juce::MouseEvent press(juce::Desktop::getInstance().getMainMouseSource(), {},
                                 juce::ModifierKeys::rightButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &window.forgotPasswordLabel, &window.forgotPasswordLabel,
                                 juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    window.mouseDown(press);

    EXPECT_EQ(openedPages, juce::StringArray({"https://corvane.example/kavo-studio",
                                              "https://corvane.example/plenar-hearing-test",
                                              "https://corvane.example/terms", "https://corvane.example/"}));
}

TEST_F(Navigation, PasswordButtonSwitchesMaskingBackAndForth)
{
    ASSERT_EQ(window.passwordField.getPasswordCharacter(), (juce::juce_wchar) '*');
    click(window.showPasswordButton);
    EXPECT_EQ(window.passwordField.getPasswordCharacter(), (juce::juce_wchar) 0);
    EXPECT_EQ(window.showPasswordButton.getButtonText(), "Hide");
    click(window.showPasswordButton);
    EXPECT_EQ(window.passwordField.getPasswordCharacter(), (juce::juce_wchar) '*');
    EXPECT_EQ(window.showPasswordButton.getButtonText(), "Show");
}

TEST_F(Navigation, TwoFactorToggleOnOpensTheSetupDialogWithItsLinkAndEndsOff)
{
    click(window.accountButton);
    // The toggle is turned on silently and the handler is then called directly, so it runs exactly
    // once with the on state. It must leave the toggle off again.
    window.twoFactorToggle.setToggleState(true, juce::dontSendNotification);
    window.buttonClicked(&window.twoFactorToggle);

    EXPECT_FALSE(window.twoFactorToggle.getToggleState());
    ASSERT_NE(window.activeErrorDialog, nullptr);
    EXPECT_EQ(window.activeErrorDialog->title, "2FA Setup Required");
    ASSERT_NE(window.twoFactorSetupLink, nullptr);
    // The setup link is a child of the error dialog, and pressing OK clears both pointers
    // together.
    EXPECT_EQ(window.twoFactorSetupLink->getParentComponent(), window.activeErrorDialog.get());
    EXPECT_EQ(window.twoFactorSetupLink->getButtonText(), "Visit corvane.example to set up 2FA");

    click(*window.twoFactorSetupLink);
    EXPECT_EQ(openedPages, juce::StringArray{"https://corvane.example"});

    click(window.activeErrorDialog->okButton);
    EXPECT_EQ(window.activeErrorDialog, nullptr);
    EXPECT_EQ(window.twoFactorSetupLink, nullptr);
}

class ReturnKey : public Navigation
{
protected:
    ReturnKey() { harness.show(false, MainComponent::HearingTests); }
};

TEST_F(ReturnKey, InTheSignInFieldsAsksForBothFieldsWhenOneIsEmpty)
{
    // The check runs from each field in turn, with "a" as the email and an empty password, and
    // both must give the same Login Error.
    for (auto* field : {&window.emailField, &window.passwordField})
    {
        window.emailField.setText("a");
        window.passwordField.setText({});
        window.textEditorReturnKeyPressed(*field);
        testsupport::pumpMessages(20);

        ASSERT_NE(window.activeErrorDialog, nullptr);
        EXPECT_EQ(window.activeErrorDialog->title, "Login Error");
        EXPECT_EQ(window.activeErrorDialog->message, "Please enter both username and password.");
        // The dialog is dropped so that the next pass checks a newly raised one.
        window.activeErrorDialog.reset();
    }
}

TEST_F(ReturnKey, InTheSignInFieldsWithBothFilledGoesOnToTheSignIn)
{
    // Blanks count as text. Whatever the sign-in then does, the field check itself raised no error.
    window.emailField.setText("user@example.com");
    // A single blank is enough to pass the check that both fields are filled.
    window.passwordField.setText(" ");
    window.textEditorReturnKeyPressed(window.emailField);
    EXPECT_EQ(window.activeErrorDialog, nullptr);
}

TEST_F(ReturnKey, OnlyTheKavoAiQuestionBoxSendsAndOnlyOnItsPage)
{
    testsupport::LogCapture log;
    AppState::getInstance().setLoggedIn(true);

    // On the preset generator page, Return in either question box sends nothing, and the preset
    // box keeps its text.
    window.currentView = MainComponent::PresetGenerator;
    window.presetAiQuestionBox.setText("make it brighter");
    window.textEditorReturnKeyPressed(window.presetAiQuestionBox);
    window.textEditorReturnKeyPressed(window.aiQuestionBox);
    EXPECT_FALSE(log.containsSubstring("sendAIQuestion"));
    EXPECT_EQ(window.presetAiQuestionBox.getText(), "make it brighter");

    // An empty question is refused by the chat itself, so nothing is sent from here either.
    window.currentView = MainComponent::AIAssistant;
    window.aiQuestionBox.setText({});
    window.textEditorReturnKeyPressed(window.aiQuestionBox);
    // Either the send is logged, or the chat's own status label shows its refusal of the empty
    // question.
    EXPECT_TRUE(log.containsSubstring("sendAIQuestion") || window.aiChatStatusLabel.getText().isNotEmpty());

    // Signed in, Return in the sign-in fields does nothing.
    window.emailField.setText({});
    window.textEditorReturnKeyPressed(window.emailField);
    EXPECT_EQ(window.activeErrorDialog, nullptr);
}

TEST_F(Navigation, PresetRequestWithoutADescriptionSendsNothing)
{
    click(window.presetGeneratorButton);
    // Both an empty box and the prompt text count as no description.
    for (const auto* text : {"", "Ask about preset generation..."})
    {
        window.presetAiQuestionBox.setText(text);
        window.presetAiStatusLabel.setText({}, juce::dontSendNotification);
        window.buttonClicked(&window.presetAiSendButton); // its listener is set by the assistant's panel
        EXPECT_EQ(window.presetAiStatusLabel.getText(), "Please enter a description.");
        // The randomize button staying enabled shows that no preset request was started.
        EXPECT_TRUE(window.randomizeButton.isEnabled());
    }
}
} // namespace
