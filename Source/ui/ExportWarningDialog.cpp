/*
 * Builds the consent panel. show() stores both callbacks and attaches the panel centred, and both
 * buttons share a look owned by the dialog. paint draws its own frame and an upper glow instead of
 * the shared panel. answer() takes the chosen callback, clears both and posts it through
 * detachThenPost, so only the first click acts.
 */
#include "ui/ExportWarningDialog.h"

#include "ui/DialogPainting.h"
#include "ui/ThemeColours.h"

#include <utility>

ExportWarningDialog::ExportWarningDialog(const juce::String& titleText, const juce::String& messageText)
    : title(titleText), message(messageText)
{
    addAndMakeVisible(agreeButton);
    agreeButton.setButtonText("I Agree");
    agreeButton.onClick = [this] { answer(true); };
    agreeButton.setLookAndFeel(&lookAndFeel);

    addAndMakeVisible(cancelButton);
    cancelButton.setButtonText("Cancel");
    cancelButton.onClick = [this] { answer(false); };
    cancelButton.setLookAndFeel(&lookAndFeel);

    setSize(500, 300);
}

ExportWarningDialog::~ExportWarningDialog()
{
    // Members are destroyed in reverse order, so lookAndFeel goes before the buttons; detaching
    // the buttons here keeps them from pointing at a destroyed look.
    agreeButton.setLookAndFeel(nullptr);
    cancelButton.setLookAndFeel(nullptr);
    onAgree = nullptr;
    onCancel = nullptr;
    if (auto* parent = getParentComponent())
        parent->removeChildComponent(this);
}

std::unique_ptr<ExportWarningDialog>
ExportWarningDialog::show(juce::Component* parent, const juce::String& title, const juce::String& message,
                          std::function<void()> onAgree, std::function<void()> onCancel)
{
    jassert(parent != nullptr);
    auto dialog = std::make_unique<ExportWarningDialog>(title, message);
    dialog->onAgree = std::move(onAgree);
    dialog->onCancel = std::move(onCancel);
    dialog->showCentredOn(*parent);
    return dialog;
}

void ExportWarningDialog::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.fillAll(ThemeColours::windowBackground);

    g.setGradientFill(juce::ColourGradient(ThemeColours::brandStart, 2.0f, 2.0f, ThemeColours::brandEnd,
                                           (float) (w - 2), (float) (h - 2), false));
    g.drawRoundedRectangle(2.0f, 2.0f, (float) juce::jmax(0, w - 4), (float) juce::jmax(0, h - 4), 10.0f,
                           2.0f);

    const auto centreX = (float) w * 0.5f;
    // The glow centre is at 40% of the height, its radius is half the width, and only the top 70%
    // is filled: at 500 x 300 the centre is (250, 120), the radius 250, and rows 0 to 209 are
    // painted.
    const auto centreY = (float) h * 0.4f;
    g.setGradientFill(juce::ColourGradient(juce::Colour(0x30AA14F0), centreX, centreY,
                                           juce::Colour(0x00AA14F0), centreX + (float) w * 0.5f, centreY,
                                           true));
    g.fillRect(0, 0, w, (int) (0.7f * (float) h));

    DialogPainting::drawTitleAndMessage(g, title, message, w);
}

void ExportWarningDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    cancelButton.setBounds(20, h - 60, 150, 40);
    // Cancel sits at the left margin and I Agree at the right: at a width of 500 its x is 20 + 460
    // - 150 = 330, which ends 20 px from the edge.
    agreeButton.setBounds(20 + juce::jmax(0, w - 40) - 150, h - 60, 150, 40);
}

void ExportWarningDialog::answer(bool agreed)
{
    // std::exchange takes the chosen callback out; the other is cleared too, so a later click on
    // either button posts nothing.
    auto chosen = std::exchange(agreed ? onAgree : onCancel, nullptr);
    onAgree = nullptr;
    onCancel = nullptr;
    detachThenPost(std::move(chosen));
}
