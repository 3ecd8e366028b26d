/*
 * Test helpers that find the open migration window among JUCE's modal components and reach the
 * PresetMigrationDialog inside it. They also wait for a migration run to end by pumping messages
 * for up to 30000 ms.
 */
#pragma once

#include "generation/PresetMigrationDialog.h"
#include "support/MessagePump.h"
#include "support/PresetMigrationDialogAccess.h"
#include "support/UiDriving.h"

#include <functional>
#include <stdexcept>
#include <vector>

namespace testsupport
{
inline bool runEnds(const PresetMigrationDialog& dialog)
{
    return testsupport::pumpUntil([&] { return !dialog.isMigrationRunning(); }, 30000);
}

// The open migration window (modal), or null.
inline juce::DialogWindow* findMigrationWindow()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        if (auto* window = dynamic_cast<juce::DialogWindow*>(modal.getModalComponent(i)))
            if (dynamic_cast<PresetMigrationDialog*>(window->getContentComponent()) != nullptr)
                return window;
    return nullptr;
}

// Expects a window returned by findMigrationWindow, whose content has already been checked to be a
// PresetMigrationDialog.
inline PresetMigrationDialog& dialogIn(juce::DialogWindow& window)
{
    return *dynamic_cast<PresetMigrationDialog*>(window.getContentComponent());
}

} // namespace testsupport
