// The page controls the constructor sets up itself, with their texts, fonts, colours and looks.
#include "ui/MainComponent.h"

#include "ui/ThemeColours.h"

#include <optional>

namespace
{
// Declared in the anonymous namespace, so visible only in this file, where it colours the export
// consent line of the sync page.
const juce::Colour lightGrey{0xFFD3D3D3};

// Sets text with dontSendNotification so no label listener fires while the window is built; with
// no justification passed, the label keeps the one it already has, as the email and password
// captions do.
void configureLabel(juce::Label& label, const juce::String& text, const juce::Font& font, juce::Colour colour,
                    std::optional<juce::Justification> justification = std::nullopt)
{
    label.setText(text, juce::dontSendNotification);
    label.setFont(font);
    label.setColour(juce::Label::textColourId, colour);
    if (justification.has_value())
        label.setJustificationType(*justification);
}

juce::Font bold(float height)
{
    return juce::Font(height, juce::Font::bold);
}

// Notice body for the sign-in side panel; it ends with an open phrase and a trailing space, not a
// full stop.
const juce::String aiNoticeText =
    "This companion application has built-in AI agents by Anthropic to help with KAVO setup and use.\n\n\n"
    "By logging in and using the application you understand and agree to allow the AI agents to view the "
    "information below in anonymized fashion:\n\n\n- Test Results\n\n- Presets\n\n\nAnd you agree to our ";

// The quoted button text must match the migration pill's label set in createNavigationBar, or the
// welcome text names a button that does not exist.
const juce::String welcomeText =
    "Plenar Hearing Test is available on iOS, Android, Mac, and Windows.\n\n"
    "MIGRATE your data from the beta to its new v1.0 location with 'v1.0 MIGRATION' "
    "above.\n\n"
    "Send your hearing tests to KAVO on the Sync Tests view.";

// Wrapped in CharPointer_UTF8 so the escaped bytes are read as UTF-8 rather than as a plain narrow
// char string.
const juce::String legalNoticeText = juce::CharPointer_UTF8(
    "\xc2\xa9 2026 Corvane Audio. All rights reserved. KAVO, KAVO Studio and Plenar are "
    "trademarks of Corvane Audio.");
} // namespace

// The pills are added with addChildComponent, so they start hidden until something makes them
// visible.
void MainComponent::createNavigationBar()
{
    struct NavigationEntry
    {
        juce::TextButton& button;
        const char* text;
        // False only for the migration pill: it runs an action, so it stays out of the radio group
        // and never holds a toggled state.
        bool togglesOnClick;
    };

    const NavigationEntry entries[] = {{homeButton, "Beta", true},
                                       {migrationButton, "v1.0 MIGRATION", false},
                                       {syncTestsButton, "Sync Tests", true},
                                       {presetGeneratorButton, "Preset Generator", true},
                                       {aiAssistantButton, "KAVO AI", true},
                                       {accountButton, "Account", true},
                                       {playerButton, "Player", true}};

    for (const auto& entry : entries)
    {
        addChildComponent(entry.button);
        entry.button.setButtonText(entry.text);
        entry.button.setLookAndFeel(&pillButtonLookAndFeel);
        // Every pill reports to buttonClicked, which ignores a group pill's notification when that
        // pill has just been switched off.
        entry.button.addListener(this);
        if (entry.togglesOnClick)
        {
            entry.button.setClickingTogglesState(true);
            // Home alone starts on; dontSendNotification keeps buttonClicked, and so any page
            // change, from running during construction.
            entry.button.setToggleState(&entry.button == &homeButton, juce::dontSendNotification);
            // Group 1 makes a click on one pill switch the others off, which the toggle-state
            // check in buttonClicked depends on.
            entry.button.setRadioGroupId(1);
        }
    }

    // The Player page is not offered: its button stays dimmed and takes no clicks.
    playerButton.setEnabled(false);
    playerButton.setAlpha(0.4f);
}

void MainComponent::createUsageLabel()
{
    addAndMakeVisible(aiUsageLabel);
    configureLabel(aiUsageLabel, "AI Usage - Monthly: 0/400, Lifetime: 0/600", juce::Font(12.0f),
                   ThemeColours::secondaryText, juce::Justification::right);
}

void MainComponent::createLoginForm()
{
    addAndMakeVisible(loginTitleLabel);
    configureLabel(loginTitleLabel, "KAVO AI COMPANION APP", bold(32.0f), juce::Colours::white,
                   juce::Justification::centred);

    addAndMakeVisible(emailLabel);
    configureLabel(emailLabel, "Email:", juce::Font(16.0f), juce::Colours::white);

    // One loop sets up both fields; the password caption is added inside it just before the
    // password field, keeping the order email caption, email field, password caption, password
    // field.
    for (auto* field : {&emailField, &passwordField})
    {
        if (field == &passwordField)
        {
            addAndMakeVisible(passwordLabel);
            configureLabel(passwordLabel, "Password:", juce::Font(16.0f), juce::Colours::white);
        }

        addAndMakeVisible(*field);
        field->setMultiLine(false);
        field->setReturnKeyStartsNewLine(false);
        field->setReadOnly(false);
        field->setScrollbarsShown(false);
        field->setCaretVisible(true);
        field->setPopupMenuEnabled(true);
        field->setLookAndFeel(&pillShapedTextEditorLookAndFeel);
        field->setIndents(10, 10);
        // The listener feeds textEditorReturnKeyPressed, where Return in either field signs in
        // once both hold text.
        field->addListener(this);
    }

    addAndMakeVisible(showPasswordButton);
    showPasswordButton.setButtonText("Show");
    showPasswordButton.setLookAndFeel(&showPasswordButtonLookAndFeel);
    // An onClick lambda, not the listener, so this button never reaches buttonClicked; the sign-up
    // and terms links below work the same way.
    showPasswordButton.onClick = [this] { togglePasswordVisibility(); };

    addAndMakeVisible(loginButton);
    loginButton.setButtonText("Login");
    loginButton.setLookAndFeel(&pillButtonLookAndFeel);
    loginButton.addListener(this);
    loginButton.setColour(juce::TextButton::buttonColourId, ThemeColours::action);
    loginButton.setColour(juce::TextButton::textColourOffId, juce::Colours::white);

    addAndMakeVisible(forgotPasswordLabel);
    configureLabel(forgotPasswordLabel, "Forgot Password?", juce::Font(16.0f, juce::Font::underlined),
                   ThemeColours::linkText, juce::Justification::left);
    // A label is not a button, so its clicks reach mouseDown through this listener; false means
    // clicks on the label's own children are not passed on.
    forgotPasswordLabel.addMouseListener(this, false);

    addAndMakeVisible(needAccountLabel);
    configureLabel(needAccountLabel, "Need an account?", juce::Font(16.0f), juce::Colours::white,
                   juce::Justification::left);

    addAndMakeVisible(signupLinkButton);
    signupLinkButton.setButtonText("Sign Up");
    signupLinkButton.setLookAndFeel(&signupLinkLookAndFeel);
    signupLinkButton.setMouseCursor(juce::MouseCursor::PointingHandCursor);
    signupLinkButton.onClick = [this] { onSignupLinkClicked(); };

    addAndMakeVisible(termsLinkButton);
    termsLinkButton.setButtonText("Terms and Conditions");
    termsLinkButton.setLookAndFeel(&signupLinkLookAndFeel);
    termsLinkButton.setMouseCursor(juce::MouseCursor::PointingHandCursor);
    termsLinkButton.onClick = [this] { openTermsPage(); };

    // mouseDown turns a click on this caption into showSignupDialog.
    needAccountLabel.addMouseListener(this, false);
}

void MainComponent::createFooter()
{
    addAndMakeVisible(legalNoticeLabel);
    configureLabel(legalNoticeLabel, legalNoticeText, juce::Font(10.0f), ThemeColours::secondaryText,
                   juce::Justification::bottomLeft);

    addAndMakeVisible(versionLabel);
    configureLabel(versionLabel, "Version 0.8.2 (082) 16JAN26", juce::Font(10.0f),
                   ThemeColours::secondaryText, juce::Justification::bottomRight);
}

void MainComponent::createHomePanel()
{
    addAndMakeVisible(welcomeTitleLabel);
    configureLabel(welcomeTitleLabel, "WELCOME TO KAVO AI", bold(24.0f), juce::Colours::white,
                   juce::Justification::centred);

    addAndMakeVisible(welcomeTextLabel);
    configureLabel(welcomeTextLabel, welcomeText, juce::Font(16.0f), juce::Colours::white,
                   juce::Justification::centred);

    addAndMakeVisible(downloadHintLabel);
    configureLabel(downloadHintLabel, "Visit our website for all download options:", juce::Font(16.0f),
                   juce::Colours::white, juce::Justification::centred);

    addAndMakeVisible(productLinkButton);
    productLinkButton.setButtonText("KAVO");
    productLinkButton.setLookAndFeel(&pillButtonLookAndFeel);
    productLinkButton.setMouseCursor(juce::MouseCursor::PointingHandCursor);
    productLinkButton.onClick = [this] { openProductPage(); };

    addAndMakeVisible(hearingTestLinkButton);
    hearingTestLinkButton.setButtonText("HEARING TEST");
    hearingTestLinkButton.setLookAndFeel(&pillButtonLookAndFeel);
    hearingTestLinkButton.setMouseCursor(juce::MouseCursor::PointingHandCursor);
    hearingTestLinkButton.onClick = [this] { openHearingTestPage(); };
}

// An unnamed struct array keeps each label beside its text, font and colour; every label here is
// left-justified.
void MainComponent::createLoginSidePanels()
{
    const struct
    {
        juce::Label& label;
        const char* text;
        juce::Font font;
        juce::Colour colour;
    } panelLabels[] = {
        {featuresTitleLabel, "KAVO AI Companion Features", bold(18.0f), ThemeColours::heading},
        {loginHeadingLabel, "LOGIN", bold(18.0f), ThemeColours::heading},
        {featureSyncLabel, "- Sync hearing test results with KAVO Studio", juce::Font(16.0f),
         juce::Colours::white},
        {featureAnswersLabel, "- Get answers to setup and use questions", juce::Font(16.0f),
         juce::Colours::white},
        {featurePresetsLabel, "- Generate personalized presets with our experimental AI Agent",
         juce::Font(16.0f), juce::Colours::white},
        {noticesTitleLabel, "NOTICES", bold(18.0f), ThemeColours::heading},
    };

    for (const auto& entry : panelLabels)
    {
        addAndMakeVisible(entry.label);
        configureLabel(entry.label, entry.text, entry.font, entry.colour, juce::Justification::left);
    }

    addAndMakeVisible(aiNoticeLabel);
    configureLabel(aiNoticeLabel, aiNoticeText, juce::Font(16.0f), juce::Colours::white,
                   juce::Justification::left);
    // A minimum horizontal scale of 1.0 stops the label from squeezing the long notice sideways to
    // fit its bounds.
    aiNoticeLabel.setMinimumHorizontalScale(1.0f);
}

void MainComponent::createResponseGraph()
{
    // Added hidden and then set hidden again, so it stays off screen until something shows it.
    addChildComponent(filterResponseGraph);
    filterResponseGraph.setCustomLookAndFeel(&aiResponseLookAndFeel);
    filterResponseGraph.setVisible(false);

    installFilterResponseCallback();
    registerForFilterResponseCallback();
}

void MainComponent::createSyncTestsPage()
{
    addChildComponent(testsTitleLabel);
    configureLabel(testsTitleLabel, "Your Hearing Tests:", bold(18.0f), juce::Colours::white);

    addChildComponent(testsTable);
    // The window itself is the table model, so the table asks it for rows and cells.
    testsTable.setModel(this);
    auto& header = testsTable.getHeader();
    testsTable.setHeaderHeight(30);
    const auto columnFlags = juce::TableHeaderComponent::defaultFlags;
    // Ids 1 to 3 are what the model's callbacks receive to tell the columns apart; each column is
    // at least 30 px, and -1 means no maximum.
    header.addColumn("Test Name", 1, 350, 30, -1, columnFlags);
    header.addColumn("Date", 2, 150, 30, -1, columnFlags);
    header.addColumn("Sync", 3, 80, 30, -1, columnFlags);
    // Stretch-to-fit treats the 350, 150 and 80 widths as proportions of the table's width: a 290
    // px table gives about 175, 75 and 40.
    header.setStretchToFitActive(true);
    testsTable.setLookAndFeel(&tableLookAndFeel);
    testsTable.setOutlineThickness(2);
    testsTable.setColour(juce::ListBox::backgroundColourId, juce::Colour(0xB20C0213));
    // Asks the model for its current row count so the table starts in step with it.
    testsTable.updateContent();

    // Its click reaches buttonClicked, which opens the data export notice rather than sending
    // anything at once.
    addPillButton(sendResultsButton, "Send Results to KAVO Studio", ThemeColours::action);

    addChildComponent(exportConsentLabel);
    configureLabel(exportConsentLabel,
                   "By clicking, you agree to take responsibility for your exported data.", juce::Font(16.0f),
                   lightGrey, juce::Justification::centred);

    addChildComponent(statusLabel);
    configureLabel(statusLabel, {}, juce::Font(16.0f), juce::Colours::white);
}

void MainComponent::createLogoutButton()
{
    addPillButton(logoutButton, "Logout", juce::Colour(0xFF666666));
}

// Adds the button hidden and makes this window its listener, so every button made here needs a
// branch in buttonClicked or its clicks do nothing.
void MainComponent::addPillButton(juce::TextButton& button, const juce::String& text, juce::Colour colour)
{
    addChildComponent(button);
    button.setButtonText(text);
    button.setLookAndFeel(&pillButtonLookAndFeel);
    button.addListener(this);
    button.setColour(juce::TextButton::buttonColourId, colour);
    button.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
}
