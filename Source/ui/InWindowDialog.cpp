/*
 * Holds the two steps that bracket each dialog: attaching centred and in front, then detaching
 * before posting the answer.
 */
#include "ui/InWindowDialog.h"

#include "ui/DialogPainting.h"

void InWindowDialog::showCentredOn(juce::Component& parent)
{
    DialogPainting::attachCentred(*this, parent);
    toFront(true);
}

void InWindowDialog::detachThenPost(std::function<void()> answer)
{
    if (auto* parent = getParentComponent())
        parent->removeChildComponent(this);

    if (answer)
        juce::MessageManager::callAsync(std::move(answer));
}
