/*
 * Styles the hearing-test table's list, header, label editors and buttons from four colours fixed
 * at construction. The header is drawn as a solid band with a one-pixel bottom line and column
 * dividers. Labels are drawn in the table text colour whatever their own text colour says.
 */
#include "ui/TableLookAndFeel.h"

// Colour::fromString parses a six-digit string with zero alpha, so withAlpha is what makes these
// colours visible at all.
TableLookAndFeel::TableLookAndFeel()
    : tableBackground(juce::Colour::fromString("0C0213").withAlpha(0.1f)),
      headerColour(juce::Colour::fromString("4E198E").withAlpha(0.7f)),
      outlineColour(juce::Colour::fromString("3F1E4F").withAlpha(0.5f)), textColour(juce::Colours::white)
{
    // The brighter header serves both as the header's highlight and as the fill of toggled-on
    // buttons.
    const auto brightenedHeader = headerColour.brighter(0.2f);

    setColour(juce::ListBox::backgroundColourId, tableBackground);
    // The list outline uses the header colour, not outlineColour, which is kept for the header's
    // divider lines.
    setColour(juce::ListBox::outlineColourId, headerColour);
    setColour(juce::ListBox::textColourId, textColour);
    setColour(juce::TableHeaderComponent::backgroundColourId, headerColour);
    setColour(juce::TableHeaderComponent::outlineColourId, headerColour);
    setColour(juce::TableHeaderComponent::highlightColourId, brightenedHeader);
    setColour(juce::TableHeaderComponent::textColourId, textColour);
    // These TextEditor colours serve the editors that labels open, so an edited cell keeps the
    // table's background.
    setColour(juce::TextEditor::backgroundColourId, tableBackground);
    setColour(juce::TextEditor::textColourId, juce::Colours::white);
    setColour(juce::TextEditor::highlightColourId, headerColour);
    setColour(juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    setColour(juce::TextButton::buttonColourId, headerColour);
    setColour(juce::TextButton::buttonOnColourId, brightenedHeader);
    setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    setColour(juce::TextButton::textColourOnId, juce::Colours::white);
}

TableLookAndFeel::~TableLookAndFeel() = default;

void TableLookAndFeel::drawTableHeaderBackground(juce::Graphics& g, juce::TableHeaderComponent& header)
{
    const int width = header.getWidth();
    const int height = header.getHeight();

    g.setColour(headerColour);
    g.fillRect(0, 0, width, height);
    g.setColour(outlineColour);
    // The bottom line is one pixel tall, and a zero-height header draws no line instead of one at
    // a negative row.
    const int lineHeight = juce::jmin(height, 1);
    g.fillRect(0, height - lineHeight, width, lineHeight);
}

void TableLookAndFeel::drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent&,
                                             const juce::String& columnName, int columnId, int width,
                                             int height, bool, bool, int columnFlags)
{
    // Every column after the one with id 1 gets a one-pixel divider on its left edge, so id 1 is
    // taken as the first column.
    if (columnId > 1)
    {
        g.setColour(outlineColour);
        g.fillRect(0, 0, 1, height);
    }

    // Sorted columns are only centred, with no arrow drawn. Text is inset 5 px at each side, and a
    // column 10 px wide or less gets no text width.
    const bool sorted = (columnFlags & (juce::TableHeaderComponent::sortedForwards |
                                        juce::TableHeaderComponent::sortedBackwards)) != 0;
    g.setColour(textColour);
    g.setFont(juce::Font(14.0f, juce::Font::bold));
    g.drawText(columnName, 5, 0, juce::jmax(0, width - 10), juce::jmax(0, height),
               sorted ? juce::Justification::centred : juce::Justification::centredLeft, true);
}

void TableLookAndFeel::drawLabel(juce::Graphics& g, juce::Label& label)
{
    // While editing, only the background is filled and the method returns. The label's findColour
    // falls back to tableBackground unless the label sets its own, and the editor child draws the
    // text.
    if (label.isBeingEdited())
    {
        g.setColour(label.findColour(juce::TextEditor::backgroundColourId));
        g.fillRect(label.getLocalBounds());
        return;
    }

    // The qualified calls run the V2 versions directly and bypass any override of these two
    // methods.
    const auto border = juce::LookAndFeel_V2::getLabelBorderSize(label);
    g.setFont(juce::LookAndFeel_V2::getLabelFont(label));
    g.setColour(textColour);
    // textColour is used instead of the label's own text colour, so every label in the table draws
    // white.
    g.drawText(label.getText(), border.subtractedFrom(label.getLocalBounds()), label.getJustificationType(),
               true);
}
