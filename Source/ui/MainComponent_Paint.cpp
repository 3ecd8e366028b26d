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

    // Already at the size it is drawn (for this display's pixel scale): no resampling here.
    if (logoImage.isValid())
        g.drawImage(logoImage, juce::Rectangle<float>(10.0f, 10.0f, (float) logoWidth, (float) logoHeight));
}

MainComponent::ScaledLogo MainComponent::loadScaledLogo(const juce::File& logoFile, float pixelScale)
{
    // A logo file below the working folder replaces the compiled-in one; one that cannot be decoded
    // leaves no logo at all.
    const auto source =
        logoFile.existsAsFile()
            ? juce::ImageFileFormat::loadFrom(logoFile)
            : juce::ImageFileFormat::loadFrom(KavoResources::logo_full_white_cropped_png,
                                              (size_t) KavoResources::logo_full_white_cropped_pngSize);
    if (!source.isValid())
        return {};

    // logoHeight high, as wide as the proportions give (truncated), never cropped.
    ScaledLogo logo;
    logo.width = (int) ((float) source.getWidth() / (float) source.getHeight() * (float) logoHeight);
    logo.image = source.rescaled(juce::jmax(1, juce::roundToInt((float) logo.width * pixelScale)),
                                 juce::jmax(1, juce::roundToInt((float) logoHeight * pixelScale)),
                                 juce::Graphics::mediumResamplingQuality);
    return logo;
}

void MainComponent::startLoadingLogo()
{
    // Decoding the full-size picture takes long enough to delay the window, so it happens on a worker;
    // the window shows the logo as soon as it is ready.
    const auto logoFile =
        juce::File::getCurrentWorkingDirectory().getChildFile("Source/logo_full_white_cropped.png");
    float pixelScale = (float) juce::Desktop::getInstance().getGlobalScaleFactor();
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        pixelScale *= (float) display->scale;

    const bool started = launchWorker("Logo Loader",
                                      [this, logoFile, pixelScale]
                                      {
                                          auto logo = loadScaledLogo(logoFile, pixelScale);
                                          postToUi([logo = std::move(logo)](MainComponent& component)
                                                   { component.showLogo(logo); });
                                      });
    if (!started)
        showLogo(loadScaledLogo(logoFile, pixelScale));
}

void MainComponent::showLogo(const ScaledLogo& logo)
{
    logoImage = logo.image;
    logoWidth = logo.width;
    logoLoaded = true;
    repaint(10, 10, logoWidth, logoHeight);
}
