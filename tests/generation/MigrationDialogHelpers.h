#pragma once

#include "generation/PresetMigrationDialog.h"
#include "support/MessagePump.h"

#include <functional>
#include <stdexcept>
#include <vector>

namespace testsupport
{
template <typename ComponentType>
ComponentType* findChild(juce::Component& root, const std::function<bool(ComponentType&)>& matches)
{
    for (auto* child : root.getChildren())
    {
        if (auto* typed = dynamic_cast<ComponentType*>(child); typed != nullptr && matches(*typed))
            return typed;
        if (auto* found = findChild<ComponentType>(*child, matches))
            return found;
    }
    return nullptr;
}

inline juce::Button& button(juce::Component& root, const juce::String& text)
{
    auto* found = findChild<juce::Button>(root, [&](juce::Button& b) { return b.getButtonText() == text; });
    if (found == nullptr)
        throw std::runtime_error(("no button " + text).toStdString());
    return *found;
}

inline void click(juce::Button& b)
{
    b.triggerClick();
    testsupport::pumpMessages(30);
}

struct ShownAlert
{
    juce::String title;
    juce::String message;
};

// Closes every open message box and tells what they said.
inline std::vector<ShownAlert> dismissAlerts()
{
    std::vector<ShownAlert> shown;
    auto& modal = *juce::ModalComponentManager::getInstance();
    for (int i = modal.getNumModalComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(modal.getModalComponent(i)))
        {
            // The message is only readable through the accessible description, "<title>. <message>".
            const auto title = alert->getName();
            shown.push_back(
                {title, alert->getDescription().fromFirstOccurrenceOf(title + ". ", false, false)});
            alert->exitModalState(0);
        }
    testsupport::pumpMessages(30);
    return shown;
}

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

inline PresetMigrationDialog& dialogIn(juce::DialogWindow& window)
{
    return *dynamic_cast<PresetMigrationDialog*>(window.getContentComponent());
}

} // namespace testsupport
