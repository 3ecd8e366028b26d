/*
 * Tests the three in-window dialogs and how MainComponent routes errors and notices to them. A
 * dialog is shown on a parent, detaches as soon as a button is clicked, and runs its callback only
 * in a step posted to the message loop, which testsupport::pumpMessages drives. The tests check
 * each dialog's centred bounds, that a callback runs once, and that releasing a dialog, or its
 * window, before the posted step runs calls nothing back.
 */
#include "support/LogCapture.h"
#include "support/MainComponentHarness.h"
#include "support/MessagePump.h"
#include "ui/CustomErrorDialog.h"
#include "ui/CustomNotificationDialog.h"
#include "ui/ExportWarningDialog.h"
#include "ui/PillButtonLookAndFeel.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
using Rect = juce::Rectangle<int>;

// A bare parent of 800 by 720, the main window's size, so the dialogs' centred bounds can be
// checked against fixed numbers.
class InWindowDialogs : public ::testing::Test
{
protected:
    juce::Component parent;

    void SetUp() override { parent.setSize(800, 720); }
};

TEST_F(InWindowDialogs, ErrorDialogOkDetachesAndRunsOnDismissOnceAfterTheClick)
{
    int dismissed = 0;
    auto dialog = CustomErrorDialog::show(&parent, "Title", "Message", [&] { ++dismissed; });

    EXPECT_EQ(dialog->getParentComponent(), &parent);
    // Centred in the parent: (800 - 400) / 2 = 200 and (720 - 250) / 2 = 235.
    EXPECT_EQ(dialog->getBounds(), Rect(200, 235, 400, 250));
    EXPECT_EQ(dialog->okButton.getBounds(), Rect(50, 190, 300, 40));
    EXPECT_EQ(dialog->messageArea, Rect(30, 70, 340, 100));

    dialog->okButton.triggerClick();
    testsupport::pumpMessages(20);
    EXPECT_EQ(dialog->getParentComponent(), nullptr);
    EXPECT_EQ(dismissed, 1);
    // The callback is emptied once it has run, and the second click below adds nothing to the
    // count.
    EXPECT_FALSE(dialog->onDismiss);

    // A second click (the object is still alive, held by its owner) runs nothing more.
    dialog->okButton.triggerClick();
    testsupport::pumpMessages(20);
    EXPECT_EQ(dismissed, 1);
}

// Calling the handler directly shows the split: detaching happens inside the click, the callback
// only when the loop runs.
TEST_F(InWindowDialogs, CallbacksRunOnlyAfterTheMessageLoopRuns)
{
    int dismissed = 0;
    auto dialog = CustomErrorDialog::show(&parent, "Title", "Message", [&] { ++dismissed; });
    dialog->okButton.onClick(); // the click handler itself, without a dispatch in between
    EXPECT_EQ(dialog->getParentComponent(), nullptr);
    EXPECT_EQ(dismissed, 0);
    testsupport::pumpMessages(20);
    EXPECT_EQ(dismissed, 1);
}

// onDismiss destroys the very dialog that called it; the test passes only if nothing touches the
// dialog after the callback, and the parent ends with no children.
TEST_F(InWindowDialogs, OnDismissMayReleaseTheDialogItself)
{
    std::unique_ptr<CustomErrorDialog> held;
    held = CustomErrorDialog::show(&parent, "Title", "Message", [&] { held.reset(); });
    held->okButton.triggerClick();
    testsupport::pumpMessages(20);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(parent.getNumChildComponents(), 0);
}

// Unlike the error dialog, the notification keeps onClose set after it has run.
TEST_F(InWindowDialogs, NotificationOkDetachesAndPostsOnCloseWhichStaysSet)
{
    PillButtonLookAndFeel look;
    int closed = 0;
    auto dialog = CustomNotificationDialog::show(
        &parent, "Done", "3 presets were successfully migrated.", [&] { ++closed; }, &look);
    ASSERT_NE(dialog, nullptr);
    // Centred as well: (800 - 400) / 2 = 200 and (720 - 200) / 2 = 260.
    EXPECT_EQ(dialog->getBounds(), Rect(200, 260, 400, 200));
    EXPECT_EQ(dialog->contentArea, Rect(20, 20, 360, 160));
    EXPECT_EQ(dialog->okButton.getBounds(), Rect(140, 130, 120, 40));
    // The look-and-feel passed to show is the one the OK button draws with.
    EXPECT_EQ(&dialog->okButton.getLookAndFeel(), &look);

    dialog->okButton.triggerClick();
    testsupport::pumpMessages(20);
    EXPECT_EQ(dialog->getParentComponent(), nullptr);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(dialog->onClose);
}

// Without a parent show returns null and logs a warning; the pump afterwards proves no callback
// was posted either.
TEST_F(InWindowDialogs, NotificationWithoutParentIsRefusedAndLogged)
{
    testsupport::LogCapture log;
    bool closed = false;
    auto dialog = CustomNotificationDialog::show(
        nullptr, "T", "M", [&] { closed = true; }, nullptr);
    EXPECT_EQ(dialog, nullptr);
    EXPECT_TRUE(log.contains("WARNING: CustomNotificationDialog::show called with null parent"));
    testsupport::pumpMessages(20);
    EXPECT_FALSE(closed);
}

// Runs once for each button: only the clicked button's callback counts, and both callbacks are
// emptied afterwards.
TEST_F(InWindowDialogs, ConsentDialogRunsOnlyTheChosenCallbackOnce)
{
    for (const bool agree : {true, false})
    {
        int agreed = 0, cancelled = 0;
        auto dialog = ExportWarningDialog::show(
            &parent, "Data Export Notice", "Agree?", [&] { ++agreed; }, [&] { ++cancelled; });
        // Centred: (800 - 500) / 2 = 150 and (720 - 300) / 2 = 210.
        EXPECT_EQ(dialog->getBounds(), Rect(150, 210, 500, 300));
        EXPECT_EQ(dialog->cancelButton.getBounds(), Rect(20, 240, 150, 40));
        EXPECT_EQ(dialog->agreeButton.getBounds(), Rect(330, 240, 150, 40));

        (agree ? dialog->agreeButton : dialog->cancelButton).triggerClick();
        testsupport::pumpMessages(20);

        EXPECT_EQ(dialog->getParentComponent(), nullptr);
        EXPECT_EQ(agreed, agree ? 1 : 0);
        EXPECT_EQ(cancelled, agree ? 0 : 1);
        EXPECT_FALSE(dialog->onAgree);
        EXPECT_FALSE(dialog->onCancel);
    }
}

// Resetting the owning pointers detaches both dialogs, and neither the destructors nor anything
// they posted calls back.
TEST_F(InWindowDialogs, ReleasingAShownDialogRemovesItWithoutAnyCallback)
{
    int calls = 0;
    auto error = CustomErrorDialog::show(&parent, "T", "M", [&] { ++calls; });
    auto consent = ExportWarningDialog::show(
        &parent, "T", "M", [&] { ++calls; }, [&] { ++calls; });
    EXPECT_EQ(parent.getNumChildComponents(), 2);
    error.reset();
    consent.reset();
    testsupport::pumpMessages(20);
    EXPECT_EQ(parent.getNumChildComponents(), 0);
    EXPECT_EQ(calls, 0);
}

// Uses the real MainComponent from the harness; activeErrorDialog and activeNotificationDialog
// hold the dialog currently shown.
class ErrorRouting : public ::testing::Test
{
protected:
    testsupport::MainComponentHarness harness;
    MainComponent& window = harness.component();
};

// While the slot holds a dialog, a further error is only logged as "title: message" and the shown
// dialog keeps its title.
TEST_F(ErrorRouting, ASecondErrorWhileOneIsShownIsOnlyLogged)
{
    testsupport::LogCapture log;
    window.showErrorDialog("Login Error", "Please enter both username and password.");
    ASSERT_NE(window.activeErrorDialog, nullptr);
    auto* first = window.activeErrorDialog.get();

    window.showErrorDialog("Other", "Second problem");
    EXPECT_EQ(window.activeErrorDialog.get(), first);
    EXPECT_EQ(first->title, "Login Error");
    EXPECT_TRUE(log.contains("Additional error suppressed - Other: Second problem"));

    // "OK" empties the slot after the pump; the next error opens a new dialog.
    first->okButton.triggerClick();
    testsupport::pumpMessages(20);
    EXPECT_EQ(window.activeErrorDialog, nullptr);

    window.showErrorDialog("Third", "Again");
    ASSERT_NE(window.activeErrorDialog, nullptr);
    EXPECT_EQ(window.activeErrorDialog->title, "Third");
    EXPECT_EQ(window.activeErrorDialog->getParentComponent(), &window);
}

TEST_F(ErrorRouting, AnErrorFromAWorkerIsShownOnceTheMessageThreadRuns)
{
    // showErrorDialog called on another thread does not create the dialog there: the slot is still
    // empty after join and fills only once pumpUntil runs the message loop, within its limit of
    // 2000.
    std::thread worker([this] { window.showErrorDialog("Operation Error", "An error occurred: boom"); });
    worker.join();
    EXPECT_EQ(window.activeErrorDialog, nullptr);

    ASSERT_TRUE(testsupport::pumpUntil([this] { return window.activeErrorDialog != nullptr; }, 2000));
    EXPECT_EQ(window.activeErrorDialog->message, "An error occurred: boom");
}

// The release queued by the first dialog's click must free only that dialog, not whatever the slot
// holds when it runs; otherwise "Second" would be gone after the pump.
TEST_F(ErrorRouting, ClosingAnOldDialogDoesNotReleaseANewerOne)
{
    window.showErrorDialog("First", "one");
    auto* first = window.activeErrorDialog.get();
    first->okButton.onClick(); // detached; its release is still queued

    // Something else empties the slot and a new error arrives before the queued release runs.
    window.activeErrorDialog.reset();
    window.showErrorDialog("Second", "two");
    testsupport::pumpMessages(20);

    ASSERT_NE(window.activeErrorDialog, nullptr);
    EXPECT_EQ(window.activeErrorDialog->title, "Second");
}

// A count of 0 shows nothing; each positive count shows a notice with the number in its text, and
// a new notice takes the slot from the old one.
TEST_F(ErrorRouting, MigrationNoticeShowsForPositiveCountsAndIsReplacedByTheNext)
{
    window.showMigrationCompleteNotification(0);
    EXPECT_EQ(window.activeNotificationDialog, nullptr);

    window.showMigrationCompleteNotification(1);
    ASSERT_NE(window.activeNotificationDialog, nullptr);
    EXPECT_EQ(window.activeNotificationDialog->title, "Preset Migration Complete");
    EXPECT_EQ(window.activeNotificationDialog->message, "1 presets were successfully migrated.");
    EXPECT_EQ(&window.activeNotificationDialog->okButton.getLookAndFeel(), &window.pillButtonLookAndFeel);

    window.showMigrationCompleteNotification(7);
    EXPECT_EQ(window.activeNotificationDialog->message, "7 presets were successfully migrated.");
    // The replaced notice is hidden at once and deleted by a posted step.
    const auto shownNotices = [this]
    {
        int notices = 0;
        for (auto* child : window.getChildren())
            notices +=
                dynamic_cast<CustomNotificationDialog*>(child) != nullptr && child->isVisible() ? 1 : 0;
        return notices;
    };
    EXPECT_EQ(shownNotices(), 1);
    testsupport::pumpMessages(20);
    // After the pump the replaced notice is gone from the children altogether.
    int notices = 0;
    for (auto* child : window.getChildren())
        notices += dynamic_cast<CustomNotificationDialog*>(child) != nullptr ? 1 : 0;
    EXPECT_EQ(notices, 1);

    // Like the error slot, the notification slot is emptied after OK once the loop has run.
    window.activeNotificationDialog->okButton.triggerClick();
    testsupport::pumpMessages(20);
    EXPECT_EQ(window.activeNotificationDialog, nullptr);
}

// Destroys the window while both release steps are still queued, then pumps long enough for them
// to run.
TEST_F(ErrorRouting, DismissalsQueuedWhenTheWindowCloses)
{
    // Both dialogs were answered, and their releases are still queued when the window goes away:
    // the queued steps must find the window gone and do nothing (AddressSanitizer watches).
    window.showErrorDialog("T", "M");
    window.activeErrorDialog->okButton.onClick();
    window.showMigrationCompleteNotification(2);
    window.activeNotificationDialog->okButton.onClick();

    harness.destroyComponent();
    testsupport::pumpMessages(50);
}

} // namespace
