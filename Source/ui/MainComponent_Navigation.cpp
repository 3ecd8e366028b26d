// Page navigation to the Preset Generator page, the maker's web pages and the login form's own links.
#include "ui/MainComponent.h"

#include "app/AppConstants.h"
#include "app/AppState.h"
#include "platform/WebBrowser.h"
#include "ui/CustomErrorDialog.h"
#include "ui/ExportWarningDialog.h"

namespace
{
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

// The maker's web site root, always ending in "/"; the pages opened are this root or pages below it.
juce::String siteRoot()
{
    // Adds a slash only when one is missing, so joining the root with "terms" never doubles or
    // drops the separator.
    return AppConstants::websiteUrl.endsWithChar('/') ? AppConstants::websiteUrl
                                                      : AppConstants::websiteUrl + "/";
}

void openSitePage(const juce::String& path)
{
    // Nothing is shown when no browser opens.
    platform::openWebPage(siteRoot() + path);
}

const juce::String noticeMessage =
    "This tool can be used to:\n"
    "\n"
    "1. Complete the KAVO Studio setup by applying simple parameters to your hearing data\n"
    "2. Create randomized presets to visualize how different parameters affect your filters\n"
    "\n"
    "NOTE: All other features are experimental. We're just hooking up the AI for now.\n"
    "More functionality coming in the future.";
} // namespace

// Only the button passed in is toggled on. migrationButton is not in this list, so its toggle
// state is never changed here.
void MainComponent::highlightNavigationButton(const juce::Button& current)
{
    for (auto* navigation : {&homeButton, &syncTestsButton, &presetGeneratorButton, &aiAssistantButton,
                             &accountButton, &playerButton})
        navigation->setToggleState(navigation == &current, juce::dontSendNotification);
}

juce::Button& MainComponent::navigationButtonFor(View view)
{
    // Player, and any value not listed, falls through to playerButton.
    switch (view)
    {
        case Home:
            return homeButton;
        case HearingTests:
            return syncTestsButton;
        case PresetGenerator:
            return presetGeneratorButton;
        case AIAssistant:
            return aiAssistantButton;
        case Account:
            return accountButton;
        case Player:
            break;
    }
    return playerButton;
}

void MainComponent::showPage(View view)
{
    // currentView must be set before resized(), which chooses the page layout from it.
    currentView = view;
    highlightNavigationButton(navigationButtonFor(view));
    resized();
}

void MainComponent::showPresetGeneratorPage()
{
    // If any one of these three dialogs is open, all four are dismissed, twoFactorSetupLink
    // included.
    if (presetGeneratorNoticeDialog != nullptr || activeErrorDialog != nullptr ||
        dataExportNoticeDialog != nullptr)
    {
        log("PresetRandomizer button: Cleaning up existing dialogs before view switch");
        dismissLater(presetGeneratorNoticeDialog);
        dismissLater(twoFactorSetupLink);
        dismissLater(activeErrorDialog);
        dismissLater(dataExportNoticeDialog);
    }

    currentView = PresetGenerator;
    highlightNavigationButton(presetGeneratorButton);

    log("Reinitializing hearing profiles before accessing Preset Generator");
    // Runs on every visit, before the page is laid out.
    AppState::getInstance().initHearingProfileState();

    resized();

    // The notice is shown once per user: the flag is saved to the warning-states file and read
    // back by loadWarningStates.
    if (hasShownPresetGeneratorAlert)
        return;

    // The callbacks may run after this component is gone. The SafePointer then yields null and
    // they do nothing.
    const juce::Component::SafePointer<MainComponent> target(this);
    presetGeneratorNoticeDialog = ExportWarningDialog::show(
        this, "Preset Generator Features", noticeMessage,
        [target]
        {
            if (auto* component = target.getComponent())
                component->presetGeneratorNoticeAccepted();
        },
        [target]
        {
            if (auto* component = target.getComponent())
                component->presetGeneratorNoticeDeclined();
        });

    // Set and saved as soon as the notice is shown, whether it is later accepted or declined.
    hasShownPresetGeneratorAlert = true;
    saveWarningStates();
}

void MainComponent::openTermsPage()
{
    openSitePage("terms");
}

void MainComponent::openProductPage()
{
    openSitePage("kavo-studio");
}

void MainComponent::openHearingTestPage()
{
    openSitePage("plenar-hearing-test");
}

void MainComponent::openForgotPasswordPage()
{
    // An empty path opens the site root itself.
    openSitePage({});
}

void MainComponent::togglePasswordVisibility()
{
    // A password character of 0 means the text is shown plainly. Revealed text is masked with '*'
    // and the button offers "Show"; masked text is revealed and the button offers "Hide".
    if (passwordField.getPasswordCharacter() == 0)
    {
        passwordField.setPasswordCharacter('*');
        showPasswordButton.setButtonText("Show");
    }
    else
    {
        passwordField.setPasswordCharacter(0);
        showPasswordButton.setButtonText("Hide");
    }
    passwordField.repaint();
}

void MainComponent::onSignupLinkClicked()
{
    showSignupDialog();
}
