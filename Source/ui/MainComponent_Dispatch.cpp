// Button, Return-key and mouse dispatch: every click of the window that has no handler of its own
// becomes an action here, on the message thread.
#include "ui/MainComponent.h"

#include "app/AppState.h"

// The router of the window's buttons: each click goes to the member of the subsystem it belongs to.
void MainComponent::buttonClicked(juce::Button* button)
{
    // The navigation pills are one radio group: the pill clicked on switches the others off, each with
    // a click notification of its own, while it walks this component's children. Only the pill that is
    // on names a page; the others' notifications change nothing.
    const bool isNavigationPill = button == &homeButton || button == &syncTestsButton ||
                                  button == &presetGeneratorButton || button == &aiAssistantButton ||
                                  button == &accountButton;
    if (isNavigationPill && !button->getToggleState())
        return;

    if (button == &homeButton)
        showPage(Home);
    else if (button == &syncTestsButton)
        showPage(HearingTests);
    else if (button == &presetGeneratorButton)
        showPresetGeneratorPage();
    else if (button == &aiAssistantButton)
        showPage(AIAssistant);
    else if (button == &accountButton)
        showPage(Account);
    else if (button == &logoutButton)
        performLogout();
    else if (button == &aiSendButton)
        sendAIQuestion();
    else if (button == &presetAiSendButton)
        sendPresetRequest();
    else if (button == &getStartedButton)
        runGetStartedFlow();
    else if (button == &randomizeButton)
        onRandomizeClicked();
    else if (button == &batchPresetsButton)
        onBatchPresetsClicked();
    else if (button == &profileModeButton)
        toggleProfileSelectionMode();
    else if (button == &loginButton)
        attemptLogin();
    else if (button == &sendResultsButton)
        showDataExportNotice();
    else if (button == &migrationButton)
        launchPresetMigration();
    else if (button == &twoFactorToggle)
        onTwoFactorToggleClicked();
    else if (button == &emailCommunicationToggle)
        onEmailCommunicationToggleClicked();
    else if (button == &cancelButton)
        resetPresetGeneratorPage();
}

void MainComponent::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    if (!AppState::getInstance().isLoggedIn() && (&editor == &emailField || &editor == &passwordField))
    {
        if (emailField.getText().isNotEmpty() && passwordField.getText().isNotEmpty())
            attemptLogin();
        else
            showErrorDialog("Login Error", "Please enter both username and password.");
    }
    else if (currentView == AIAssistant && &editor == &aiQuestionBox)
    {
        sendAIQuestion();
    }
}

void MainComponent::mouseDown(const juce::MouseEvent& event)
{
    if (event.eventComponent == &forgotPasswordLabel)
        openForgotPasswordPage();
    else if (event.eventComponent == &needAccountLabel)
        showSignupDialog();
}
