// Error and notification routing: at most one dialog of each kind on screen.
#include "ui/MainComponent.h"

#include "ui/CustomErrorDialog.h"
#include "ui/CustomNotificationDialog.h"

// Callable from any thread: off the message thread it reposts itself with callAsync; on it, only
// one error dialog is shown at a time, and later errors are logged and dropped until that one is
// released.
void MainComponent::showErrorDialog(const juce::String& title, const juce::String& message)
{
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        // The SafePointer lets the posted call see whether the window was deleted before it runs.
        juce::MessageManager::callAsync([target = safeThis, title, message]
                                        { repostErrorDialog(target, title, message); });
        return;
    }

    if (activeErrorDialog != nullptr)
    {
        juce::Logger::writeToLog("Additional error suppressed - " + title + ": " + message);
        return;
    }

    activeErrorDialog =
        CustomErrorDialog::show(this, title, message,
                                [target = safeThis]
                                {
                                    auto* component = target.getComponent();
                                    // Release only the dialog that was closed, not one
                                    // shown since.
                                    if (component != nullptr && component->activeErrorDialog != nullptr &&
                                        component->activeErrorDialog->getParentComponent() == nullptr)
                                        component->dismissLater(component->activeErrorDialog);
                                });
}

// Does nothing when the window is gone; otherwise it enters showErrorDialog again, now on the
// message thread.
void MainComponent::repostErrorDialog(juce::Component::SafePointer<MainComponent> component,
                                      juce::String title, juce::String message)
{
    if (auto* target = component.getComponent())
        target->showErrorDialog(title, message);
}

void MainComponent::showMigrationCompleteNotification(int migratedCount)
{
    // When no presets moved, nothing is shown, so a run that found nothing stays silent.
    if (migratedCount <= 0)
        return;

    const auto migrationCompleteNoticeDismissed = [target = safeThis]
    {
        auto* component = target.getComponent();
        if (component != nullptr && component->activeNotificationDialog != nullptr &&
            component->activeNotificationDialog->getParentComponent() == nullptr)
            component->dismissLater(component->activeNotificationDialog);
    };

    // A notification already on screen is dismissed first, so only the newest stays open and the
    // member never loses track of an older one.
    dismissLater(activeNotificationDialog);
    activeNotificationDialog =
        CustomNotificationDialog::show(this, "Preset Migration Complete",
                                       juce::String(migratedCount) + " presets were successfully migrated.",
                                       migrationCompleteNoticeDismissed, &pillButtonLookAndFeel);
}
