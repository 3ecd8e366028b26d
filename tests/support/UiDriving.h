#pragma once

#include "support/MessagePump.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <stdexcept>
#include <vector>

namespace testsupport
{
// The first descendant of `root` (depth first) of the given type that matches, or null.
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

// Clicks like a user and lets the posted steps run.
inline void click(juce::Button& b)
{
    b.triggerClick();
    testsupport::pumpMessages(30);
}

struct ShownAlert
{
    juce::String title;
    juce::String message;

    bool operator==(const ShownAlert& other) const
    {
        return title == other.title && message == other.message;
    }
};

// Closes every open message box and tells what they said, oldest first (the manager lists the
// topmost, newest one at index 0).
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
} // namespace testsupport
