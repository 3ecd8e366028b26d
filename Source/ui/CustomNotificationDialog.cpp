/*
 * Builds the notice panel with an optional borrowed button look. show() returns null for a null
 * parent; otherwise it attaches the dialog itself, brings it to the front and centres it. paint
 * draws the shared panel, a full-size glow, a 22 pt title and the message.
 */
#include "ui/CustomNotificationDialog.h"

#include "ui/DialogPainting.h"

CustomNotificationDialog::CustomNotificationDialog(const juce::String& titleText,
                                                   const juce::String& messageText,
                                                   juce::LookAndFeel* buttonStyle)
    : buttonLookAndFeel(buttonStyle), title(titleText), message(messageText)
{
    addAndMakeVisible(okButton);
    okButton.setButtonText("OK");
    okButton.onClick = [this] { okClicked(); };
    // Without a look, the button keeps the inherited look and its default text colour.
    if (buttonLookAndFeel != nullptr)
    {
        okButton.setLookAndFeel(buttonLookAndFeel);
        okButton.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    }
    setSize(400, 200);
}

CustomNotificationDialog::~CustomNotificationDialog()
{
    okButton.setLookAndFeel(nullptr);
}

std::unique_ptr<CustomNotificationDialog> CustomNotificationDialog::show(juce::Component* parent,
                                                                         const juce::String& title,
                                                                         const juce::String& message,
                                                                         std::function<void()> onClose,
                                                                         juce::LookAndFeel* buttonLookAndFeel)
{
    if (parent == nullptr)
    {
        juce::Logger::writeToLog("WARNING: CustomNotificationDialog::show called with null parent");
        return nullptr;
    }

    auto dialog = std::make_unique<CustomNotificationDialog>(title, message, buttonLookAndFeel);
    dialog->onClose = std::move(onClose);
    // Unlike the other dialogs, this one attaches itself here. centreWithSize then centres it
    // within the parent, because the dialog already has that parent.
    parent->addAndMakeVisible(*dialog);
    dialog->toFront(true);
    dialog->centreWithSize(dialog->getWidth(), dialog->getHeight());
    return dialog;
}

void CustomNotificationDialog::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    DialogPainting::drawPanelWithBrandBorder(g, w, h);

    g.setGradientFill(DialogPainting::centreGlow(w, h, juce::Colour(0x20511CE3), juce::Colour(0x00000000)));
    g.fillRect(0, 0, w, h);

    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(22.0f, juce::Font::bold));
    // The title box is 30 px tall, and the message starts at baseline 60, 10 px higher than in
    // drawTitleAndMessage.
    g.drawText(title, 20, 20, w - 40, 30, juce::Justification::centred, true);

    DialogPainting::drawMessage(g, message, w, 60);
}

void CustomNotificationDialog::resized()
{
    contentArea = {20, 20, juce::jmax(0, getWidth() - 40), juce::jmax(0, getHeight() - 40)};
    // The 120 x 40 button is centred across the content area, with its bottom 10 px above the
    // area's bottom: at 400 x 200 the area is (20, 20, 360, 160) and the button is (140, 130, 120,
    // 40).
    okButton.setBounds(contentArea.getX() + contentArea.getWidth() / 2 - 60, contentArea.getBottom() - 50,
                       120, 40);
}

void CustomNotificationDialog::okClicked()
{
    // onClose is passed by copy rather than exchanged, so the member keeps its callback after the
    // click.
    detachThenPost(onClose);
}
