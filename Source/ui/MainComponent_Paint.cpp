// The window's own background: dark fill, a radial glow centred on the window, the logo top left.
#include "ui/MainComponent.h"

#include "ui/ThemeColours.h"

#include "KavoResources.h"

void MainComponent::paint(juce::Graphics& g)
{
    g.fillAll(ThemeColours::windowBackground);

    const juce::Graphics::ScopedSaveState savedState(g);

    // The glow's size follows the window's height only.
    const auto centreX = (float) getWidth() * 0.5f;
    const auto centreY = (float) getHeight() * 0.5f;
    const auto radius = (float) getHeight() * 0.55f;
    g.setGradientFill(juce::ColourGradient(ThemeColours::windowGlow, centreX, centreY,
                                           ThemeColours::windowGlow.withAlpha((juce::uint8) 0),
                                           centreX + radius, centreY, true));
    g.fillRect(juce::Rectangle<float>(centreX - 1.5f * radius, centreY - 1.5f * radius, 3.0f * radius,
                                      3.0f * radius));

    if (logoImage.isValid())
    {
        const auto imageWidth = logoImage.getWidth();
        const auto imageHeight = logoImage.getHeight();
        const int logoWidth = (int) ((float) imageWidth / (float) imageHeight * 26.0f);
        g.drawImage(logoImage, 10, 10, logoWidth, 26, 0, 0, imageWidth, imageHeight);
    }
}

juce::Image MainComponent::loadLogoImage()
{
    // A logo file below the working folder replaces the compiled-in one; one that cannot be decoded
    // leaves no logo at all.
    const auto logoFile =
        juce::File::getCurrentWorkingDirectory().getChildFile("Source/logo_full_white_cropped.png");
    if (logoFile.existsAsFile())
        return juce::ImageFileFormat::loadFrom(logoFile);

    return juce::ImageFileFormat::loadFrom(KavoResources::logo_full_white_cropped_png,
                                           KavoResources::logo_full_white_cropped_pngSize);
}
