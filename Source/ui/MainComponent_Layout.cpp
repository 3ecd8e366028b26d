// Which controls show, and where, for the window size, the page and the sign-in state. Every run starts
// from scratch; nothing is kept between runs.
#include "ui/MainComponent.h"

#include "app/AppState.h"

#include <cmath>

// Static, so it is shared by every MainComponent: it is true only while runInitialDataFetch is
// running, and during that time a resized() on any instance skips starting a second fetch.
bool MainComponent::isFetchingInitialData = false;

namespace
{
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

// Rounds the float width up, so a width of 57.2 px gives 58 and a box sized from it is never
// narrower than the text.
int measuredWidth(const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil(font.getStringWidthFloat(text));
}
} // namespace

// The order of steps matters. The fetch check comes first. The header and navigation row are
// placed next, then visibility is applied, then the page for currentView is laid out, and the
// footer comes last. Pages read filterResponseGraph.isVisible(), so applyVisibility must run
// before them.
void MainComponent::resized()
{
    const bool signedIn = AppState::getInstance().isLoggedIn();
    const int width = getWidth();
    const int height = getHeight();

    // Runs once after sign-in. A refused tests request leaves hasFetchedData false but sets
    // testsFetchPending, so later resizes do not call the fetch again while that retry is
    // outstanding.
    if (signedIn && !isFetchingInitialData && !hasFetchedData && !testsFetchPending)
        runInitialDataFetch();

    // Pinned 10 px from the right edge: in a 1000 px window it spans x 790 to 990.
    aiUsageLabel.setBounds(width - 210, 10, 200, 25);
    // Takes the top 100 px, or the whole height when the window is shorter than that.
    loginTitleLabel.setBounds(0, 0, width, juce::jmin(100, height));

    auto area = getLocalBounds();
    if (signedIn)
    {
        // Signed in, the 60 px header is skipped and the navigation row goes at y 60, taking 40
        // px. The 20 px inset below then starts the page content at y 120.
        area.removeFromTop(60);
        layoutNavigationRow(area.getY());
        area.removeFromTop(40);
    }
    // A 20 px margin on every side. Signed out, no header is removed, so content is the whole
    // window inset by 20.
    const auto content = area.reduced(20);

    applyVisibility(signedIn);

    if (signedIn)
    {
        switch (currentView)
        {
            case Home:
                layoutHomePage(content);
                break;
            case HearingTests:
                layoutSyncTestsPage(content);
                break;
            case PresetGenerator:
                layoutPresetGeneratorPage(content);
                break;
            case AIAssistant:
                layoutAIAssistantPage(content);
                break;
            case Account:
                layoutAccountPage(content);
                break;
            // Player and any other view get no page layout here; only the navigation row and
            // footer are placed.
            default:
                break;
        }
    }
    else if (currentView == HearingTests)
    {
        // Signed out, the sign-in controls are placed only on the HearingTests view.
        // applyVisibility shows them on every view, but elsewhere they keep whatever bounds they
        // last had.
        layoutSignInPage(content);
    }

    // The footer is placed in every state and view.
    layoutFooter();
}

void MainComponent::runInitialDataFetch()
{
    isFetchingInitialData = true;
    log("resized(): Logged in and data not fetched yet - fetching data");

    // A list refused while the API thread is busy is asked for again when the thread's run ends.
    const bool testsRequested = fetchTests();
    // A refused request is left for the retry that testsFetchPending marks.
    testsFetchPending = !testsRequested;

    log("resized(): Fetching AI usage data");
    // The agent is given the login helper before its usage request, which runs here and whose
    // result is read straight away.
    aiAgent.loginUtilities = &loginUtilities;
    log("resized(): Fetching AI usage");

    // On failure the counters and aiUsageLabel keep their previous values.
    if (aiAgent.fetchAIUsage())
    {
        const auto usage = aiAgent.getUsage();
        aiUsageCounters = {usage.monthlyUsed, usage.monthlyLimit, usage.lifetimeUsed, usage.lifetimeLimit};
        aiUsageLabel.setText(usage.getStatusText(), juce::dontSendNotification);
        log("resized(): AI usage data fetch succeeded");
    }
    else
    {
        log("resized(): AI usage data fetch failed");
    }

    // Counts as fetched only when the tests request was accepted. The AI usage outcome does not
    // affect this flag.
    hasFetchedData = testsRequested;
    isFetchingInitialData = false;
}

// Centres all seven buttons as one row. Each button is its text width plus 40 px, with 10 px gaps
// between buttons. Example: seven buttons whose text measures 60 px each are 100 px wide, giving
// 700 + 60 = 760 px in total. In a 1000 px window the row then starts at x 120.
void MainComponent::layoutNavigationRow(int y)
{
    juce::TextButton* const buttons[] = {
        &homeButton,        &migrationButton, &syncTestsButton, &presetGeneratorButton,
        &aiAssistantButton, &accountButton,   &playerButton};

    // Widths come from this fixed 14-point font, not from each button's own drawing.
    const juce::Font font(14.0f);
    int widths[std::size(buttons)]{};
    int total = 10 * ((int) std::size(buttons) - 1);
    for (size_t i = 0; i < std::size(buttons); ++i)
    {
        widths[i] = measuredWidth(font, buttons[i]->getButtonText()) + 40;
        total += widths[i];
    }

    int x = (getWidth() - total) / 2;
    for (size_t i = 0; i < std::size(buttons); ++i)
    {
        buttons[i]->setBounds(x, y, widths[i], 30);
        x += widths[i] + 10;
    }
}

// Each group is shown or hidden as a whole. onPage is true only when signed in and currentView
// matches, so every page control is hidden while signed out.
void MainComponent::applyVisibility(bool signedIn)
{
    const auto showAll = [](std::initializer_list<juce::Component*> components, bool shouldShow)
    {
        for (auto* component : components)
            component->setVisible(shouldShow);
    };

    const auto onPage = [&](int view) { return signedIn && currentView == view; };

    showAll({&homeButton, &migrationButton, &syncTestsButton, &presetGeneratorButton, &aiAssistantButton,
             &accountButton, &playerButton},
            signedIn);

    // The whole sign-in form is shown whenever signed out, whatever currentView is.
    showAll({&loginTitleLabel, &emailLabel, &emailField, &passwordLabel, &passwordField, &showPasswordButton,
             &loginButton, &loginHeadingLabel, &forgotPasswordLabel, &needAccountLabel, &signupLinkButton,
             &featuresTitleLabel, &featureSyncLabel, &featureAnswersLabel, &featurePresetsLabel,
             &noticesTitleLabel, &aiNoticeLabel, &termsLinkButton, &legalNoticeLabel},
            !signedIn);

    showAll({&welcomeTitleLabel, &welcomeTextLabel, &downloadHintLabel, &productLinkButton,
             &hearingTestLinkButton},
            onPage(Home));

    showAll({&testsTitleLabel, &testsTable, &sendResultsButton, &exportConsentLabel, &statusLabel},
            onPage(HearingTests));

    showAll({&howToUseTitleLabel, &howToUseLabel, &getStartedButton, &randomizeButton, &batchPresetsButton,
             &generatorStatusLabel, &profileModeButton, &cancelButton, &presetAiQuestionBox,
             &presetAiSendButton, &presetAiTranscript, &presetAiStatusLabel},
            onPage(PresetGenerator));

    showAll({&aiQuestionBox, &aiSendButton, &aiChatTranscript, &aiChatStatusLabel}, onPage(AIAssistant));

    showAll({&accountInfoLabel, &twoFactorLabel, &twoFactorToggle, &emailCommunicationLabel,
             &emailCommunicationToggle, &logoutButton},
            onPage(Account));

    // The graph is shared by two pages, and their layouts check this flag before using it.
    filterResponseGraph.setVisible(onPage(PresetGenerator) || onPage(Account));
    versionLabel.setVisible(true);
    // This button is hidden in every state.
    testNewRandomizeButton.setVisible(false);
}

void MainComponent::layoutSignInPage(juce::Rectangle<int> content)
{
    // Leaves the top 100 px for loginTitleLabel. Since content already starts 20 px down, y0 is
    // 120 for a window at the origin.
    content.removeFromTop(100);
    const int y0 = content.getY();

    // Two columns, each inset 20 px at the sides. Example: for content 960 px wide at x 20, the
    // left column runs from x 40 to 480 and the right one from 500 to 960.
    auto leftColumn = content.removeFromLeft(content.getWidth() / 2).reduced(20, 0);
    auto rightColumn = content.reduced(20, 0);

    const int lx = leftColumn.getX();
    const int lw = leftColumn.getWidth();
    featuresTitleLabel.setBounds(lx, y0, lw, 30);
    featureSyncLabel.setBounds(lx, y0 + 40, lw, 25);
    featureAnswersLabel.setBounds(lx, y0 + 70, lw, 25);
    featurePresetsLabel.setBounds(lx, y0 + 100, lw, 25);
    noticesTitleLabel.setBounds(lx, y0 + 140, lw, 30);
    // The notice label runs from y0 + 280 to y0 + 550, so the link at y0 + 525 falls on its last
    // 25 px line.
    aiNoticeLabel.setBounds(lx, y0 + 280, lw, 270);

    // The link stands right after the notice's last words, "And you agree to our ".
    const auto noticeFont = aiNoticeLabel.getFont();
    const int leadWidth = measuredWidth(noticeFont, "And you agree to our ");
    const int linkWidth = measuredWidth(noticeFont, "Terms and Conditions");
    termsLinkButton.setBounds(lx + leadWidth + 10, y0 + 525, linkWidth + 10, 25);

    loginHeadingLabel.setBounds(rightColumn.removeFromTop(30));
    rightColumn.removeFromTop(10);
    emailLabel.setBounds(rightColumn.removeFromTop(30));
    rightColumn.removeFromTop(5);
    emailField.setBounds(rightColumn.removeFromTop(40));
    rightColumn.removeFromTop(20);
    passwordLabel.setBounds(rightColumn.removeFromTop(30));
    rightColumn.removeFromTop(5);

    auto passwordRow = rightColumn.removeFromTop(40);
    // The field takes all but the last 80 px of the row. After a 10 px gap, the show/hide button
    // gets the remaining 70 px.
    passwordField.setBounds(passwordRow.removeFromLeft(passwordRow.getWidth() - 80));
    passwordRow.removeFromLeft(10);
    showPasswordButton.setBounds(passwordRow);

    rightColumn.removeFromTop(30);
    auto loginRow = rightColumn.removeFromTop(40);
    // A 150 px sign-in button, a 20 px gap, then the forgot-password label in the rest of the row.
    loginButton.setBounds(loginRow.removeFromLeft(150));
    loginRow.removeFromLeft(20);
    forgotPasswordLabel.setBounds(loginRow);

    rightColumn.removeFromTop(15);
    needAccountLabel.setBounds(rightColumn.removeFromTop(25).withTrimmedLeft(20));

    // This row deliberately reaches 10 px past the column's right edge.
    const auto signupRow = rightColumn.removeFromTop(25);
    signupLinkButton.setBounds(signupRow.getX() + 50, signupRow.getY(), signupRow.getWidth() - 40,
                               signupRow.getHeight());
}

void MainComponent::layoutHomePage(juce::Rectangle<int> content)
{
    // Fixed offsets: the title sits 10 px down, and the text is 50 px down and 145 px tall. After
    // a 252 px gap, the hint is 457 px below content's top. removeFromTop never takes more than is
    // left, so in a short window everything collapses onto the bottom edge.
    content.removeFromTop(10);
    welcomeTitleLabel.setBounds(content.removeFromTop(20));
    content.removeFromTop(30);
    welcomeTextLabel.setBounds(content.removeFromTop(145));
    content.removeFromTop(252);

    const int y = content.getY();
    downloadHintLabel.setBounds(content.getX(), y, content.getWidth(), 30);

    // Buttons sit 45 px below the hint, or at content's bottom edge when less than 45 px remains.
    const int buttonsY = y + juce::jmin(45, content.getHeight());
    // Two 150 px buttons with a 30 px gap make 330 px, centred. For content at x 20 and 960 px
    // wide, they start at x 335 and 515.
    const int left = content.getX() + (content.getWidth() - 330) / 2;
    productLinkButton.setBounds(left, buttonsY, 150, 40);
    hearingTestLinkButton.setBounds(left + 180, buttonsY, 150, 40);
}

void MainComponent::layoutSyncTestsPage(juce::Rectangle<int> content)
{
    testsTitleLabel.setBounds(content.removeFromTop(40));
    // The table takes everything except the 40 px title and the bottom 180 px. The rows below use
    // 30 + 40 + 20 + 30 = 120 px of that, leaving 60 px empty at the bottom.
    testsTable.setBounds(content.removeFromTop(content.getHeight() - 180));
    content.removeFromTop(30);

    auto sendRow = content.removeFromTop(40);
    sendResultsButton.setBounds(sendRow.removeFromLeft(200));
    sendRow.removeFromLeft(10);
    exportConsentLabel.setBounds(sendRow);

    content.removeFromTop(20);
    auto statusRow = content.removeFromTop(30);
    // The right 100 px of the status row is reserved. The button takes its right 80 px, leaving a
    // 20 px gap after the status label.
    auto logoutArea = statusRow.removeFromRight(100);
    statusLabel.setBounds(statusRow);
    logoutButton.setBounds(logoutArea.removeFromRight(80));
}

void MainComponent::layoutPresetGeneratorPage(juce::Rectangle<int> content)
{
    const int width = getWidth();

    // Fixed 300 x 190 px at y 140, 20 px from the window's right edge, whatever the content area
    // is.
    filterResponseGraph.setBounds(width - 320, 140, 300, 190);
    log("Filter response graph positioned in Preset Randomizer view");

    // Text blocks use 60 % of content width: 576 px out of 960.
    const int textWidth = (int) ((float) content.getWidth() * 0.6f);

    // Title 30 px with the instructions in the remaining 180 px. Then come 5 px, a 30 px status
    // row and 5 px, so lowerBlock starts 250 px below content's top.
    auto topBlock = content.removeFromTop(210);
    howToUseTitleLabel.setBounds(topBlock.removeFromTop(30).withWidth(textWidth));
    howToUseLabel.setBounds(topBlock.withWidth(textWidth));

    content.removeFromTop(5);
    generatorStatusLabel.setBounds(content.removeFromTop(30).withWidth(textWidth));
    content.removeFromTop(5);

    const auto lowerBlock = content;
    // A column at most 200 px wide, inset 10 px, so normally 180 px. It holds three 30 px buttons
    // separated by 10 px gaps.
    auto buttonColumn = lowerBlock.withWidth(juce::jmin(200, lowerBlock.getWidth())).reduced(10);
    getStartedButton.setBounds(buttonColumn.removeFromTop(30));
    buttonColumn.removeFromTop(10);
    randomizeButton.setBounds(buttonColumn.removeFromTop(30));
    buttonColumn.removeFromTop(10);
    batchPresetsButton.setBounds(buttonColumn.removeFromTop(30));
    buttonColumn.removeFromTop(10);
    // The profile-mode button is placed from the bottom: the top 30 px of the column's last 50 px,
    // which puts it 20 px above the column's lower edge.
    profileModeButton.setBounds(buttonColumn.removeFromBottom(50).removeFromTop(30));

    // 100 px wide, 120 px from the window's right edge, in the 30 px band just above lowerBlock,
    // the same band as the status row.
    cancelButton.setBounds(width - 120, lowerBlock.getY() - 30, 100, 30);

    // The assistant panel sits right of the button column, above the profile-mode row's bottom edge P.
    const int panelX = lowerBlock.getX() + 210;
    // Reads the bounds set just above, so this must follow the button column layout.
    const int bottomEdge = profileModeButton.getBottom();
    const int graphWidth = filterResponseGraph.isVisible() ? 320 : 0;
    // Example: a 960 px lowerBlock with the graph visible gives 960 − 200 − 320 − 20 = 420 px.
    const int statusWidth = juce::jmax(0, lowerBlock.getWidth() - 200 - graphWidth - 20);

    // The status label sits 70 px above the bottom edge, the question box fills the last 40 px,
    // and the send button lies 5 px inside the box's band, 115 px from the window's right edge.
    presetAiStatusLabel.setBounds(panelX, bottomEdge - 70, statusWidth, 20);
    presetAiQuestionBox.setBounds(panelX, bottomEdge - 40, width - 350, 40);
    presetAiSendButton.setBounds(width - 115, bottomEdge - 35, 90, 30);

    const int transcriptTop = lowerBlock.getY() + 10;
    // The transcript runs from 10 px below lowerBlock's top to 10 px above the status label. Its
    // height is bottomEdge − 80 − transcriptTop.
    presetAiTranscript.setBounds(panelX, transcriptTop, width - 250, bottomEdge - 70 - transcriptTop - 10);
}

void MainComponent::layoutAIAssistantPage(juce::Rectangle<int> content)
{
    // The transcript takes all but the bottom 80 px. That space holds a 10 px gap, a 20 px status
    // line, another 10 px gap and a 40 px input row.
    aiChatTranscript.setBounds(content.removeFromTop(content.getHeight() - 80));
    content.removeFromTop(10);
    aiChatStatusLabel.setBounds(content.removeFromTop(20));
    content.removeFromTop(10);
    // The question box gets the full row before the button's 80 px is cut off. The send button
    // therefore lies over the box's right end, 70 px wide after its 5 px side insets.
    aiQuestionBox.setBounds(content);
    aiSendButton.setBounds(content.removeFromRight(80).reduced(5, 0));
}

void MainComponent::layoutAccountPage(juce::Rectangle<int> content)
{
    // The column is not clamped: in a narrow window its width may go negative.
    juce::Rectangle<int> column(content.getX() + 40, content.getY(), content.getWidth() - 80,
                                content.getHeight());
    // Measured before any rows are removed. Example: with an 880 px column, half is 440, so each
    // label is 410 px and its toggle covers x + 410 to x + 440.
    const int half = column.getWidth() / 2;

    accountInfoLabel.setBounds(column.removeFromTop(30));
    column.removeFromTop(55);

    const auto placeRow = [&](juce::Label& label, juce::ToggleButton& toggle)
    {
        const auto row = column.removeFromTop(30);
        label.setBounds(row.getX(), row.getY(), half - 30, row.getHeight());
        toggle.setBounds(row.getX() + half - 30, row.getY(), 30, row.getHeight());
    };

    placeRow(twoFactorLabel, twoFactorToggle);
    column.removeFromTop(10);
    placeRow(emailCommunicationLabel, emailCommunicationToggle);
    column.removeFromTop(20);

    // At most 150 px wide, and narrower when the column is.
    logoutButton.setBounds(column.getX(), column.getY(), juce::jmin(150, column.getWidth()), 40);

    if (filterResponseGraph.isVisible())
        filterResponseGraph.setBounds(getWidth() / 2 - 300, logoutButton.getBottom() + 20, 600, 320);
}

void MainComponent::layoutFooter()
{
    // The bottom 30 px of the window, minus 2 px at the very bottom, gives a 28 px band. The left
    // half holds the legal notice and the right half the version, each inset 10 px.
    auto footer = getLocalBounds().removeFromBottom(30);
    footer.removeFromBottom(2);
    const auto leftHalf = footer.removeFromLeft(getWidth() / 2);

    legalNoticeLabel.setBounds(leftHalf.reduced(10, 0));
    versionLabel.setBounds(footer.reduced(10, 0));
    versionLabel.setVisible(true);
}
