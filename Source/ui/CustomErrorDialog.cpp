/*
 * Builds the error panel. show() creates it, stores the dismiss callback and attaches it centred
 * on the parent, and paint layers the shared panel, a centre glow and the heading. The OK click
 * takes the callback out of its member and hands it to detachThenPost. The button uses one
 * process-wide pill look, so dialogs do not each build one.
 */
#include "ui/CustomErrorDialog.h"

#include "ui/DialogPainting.h"
#include "ui/PillButtonLookAndFeel.h"

#include <utility>

namespace
{
// One look shared by every error dialog, created on first use and destroyed at process exit.
DialogPillButtonLookAndFeel& sharedButtonLookAndFeel()
{
    static DialogPillButtonLookAndFeel lookAndFeel;
    return lookAndFeel;
}
} // namespace

CustomErrorDialog::CustomErrorDialog(const juce::String& titleText, const juce::String& messageText)
    : title(titleText), message(messageText)
{
    addAndMakeVisible(okButton);
    okButton.setButtonText("OK");
    okButton.onClick = [this] { okClicked(); };
    okButton.setLookAndFeel(&sharedButtonLookAndFeel());
    okButton.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    setSize(400, 250);
}

CustomErrorDialog::~CustomErrorDialog()
{
    okButton.setLookAndFeel(nullptr);
}

std::unique_ptr<CustomErrorDialog> CustomErrorDialog::show(juce::Component* parent, const juce::String& title,
                                                           const juce::String& message,
                                                           std::function<void()> onDismiss)
{
    jassert(parent != nullptr);
    auto dialog = std::make_unique<CustomErrorDialog>(title, message);
    dialog->onDismiss = std::move(onDismiss);
    dialog->showCentredOn(*parent);
    return dialog;
}

void CustomErrorDialog::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    DialogPainting::drawPanelWithBrandBorder(g, w, h);

    g.setGradientFill(DialogPainting::centreGlow(w, h, juce::Colour(0x30AA14F0), juce::Colour(0x00AA14F0)));
    // The glow is inset 2 px inside the brand border; jmax keeps the size from going negative on
    // panels under 4 px.
    g.fillRoundedRectangle(2.0f, 2.0f, (float) juce::jmax(0, w - 4), (float) juce::jmax(0, h - 4), 10.0f);

    DialogPainting::drawTitleAndMessage(g, title, message, w);
}

void CustomErrorDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // OK spans the width less 50 px on each side and its top is 60 px above the bottom: at 400 x
    // 250 it is (50, 190, 300, 40).
    okButton.setBounds(50, h - 60, juce::jmax(0, w - 100), 40);
    // At the default 400 x 250, the message area is (30, 70, 340, 100).
    messageArea = {30, 70, juce::jmax(0, w - 60), juce::jmax(0, h - 150)};
}

void CustomErrorDialog::okClicked()
{
    // std::exchange empties onDismiss before posting, so a second OK click posts nothing and the
    // callback runs at most once.
    detachThenPost(std::exchange(onDismiss, nullptr));
}
