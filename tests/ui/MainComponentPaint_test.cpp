#include "support/MainComponentHarness.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour background{0xFF060010};
const juce::Colour glow{0x40AA14F0};

juce::Image paintBackground(MainComponent& window, int width, int height)
{
    window.setSize(width, height);
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    window.paint(g);
    return image;
}

// The logo is decoded off the message thread; its result arrives as a posted step.
void waitForLogo(MainComponent& window)
{
    ASSERT_TRUE(testsupport::pumpUntil([&window] { return window.logoLoaded; }));
}

void expectColourNear(juce::Colour actual, juce::Colour expected, int tolerance, const char* where)
{
    EXPECT_NEAR(actual.getRed(), expected.getRed(), tolerance) << where;
    EXPECT_NEAR(actual.getGreen(), expected.getGreen(), tolerance) << where;
    EXPECT_NEAR(actual.getBlue(), expected.getBlue(), tolerance) << where;
    EXPECT_EQ(actual.getAlpha(), 255) << where;
}

class WindowPainting : public ::testing::Test
{
protected:
    testsupport::MainComponentHarness harness;
    MainComponent& window = harness.component();
};

TEST_F(WindowPainting, DarkBackgroundWithAGlowCentredOnTheWindow)
{
    const auto image = paintBackground(window, 800, 720);

    // Outside the glow's radius (0.55 x 720 = 396 around (400, 360)) only the background shows.
    expectColourNear(image.getPixelAt(799, 719), background, 0, "bottom-right corner");
    expectColourNear(image.getPixelAt(0, 360), background, 0, "left edge, 400 px from the centre");

    // Full glow at the centre, half of it halfway out.
    expectColourNear(image.getPixelAt(400, 360), background.overlaidWith(glow), 2, "centre");
    expectColourNear(image.getPixelAt(400 + 198, 360),
                     background.overlaidWith(glow.withMultipliedAlpha(0.5f)), 2, "half radius");
}

TEST_F(WindowPainting, GlowFollowsTheHeightAndMovesWithTheCentre)
{
    const auto image = paintBackground(window, 1600, 720);

    expectColourNear(image.getPixelAt(800, 360), background.overlaidWith(glow), 2, "new centre");
    // 400 px from the centre is beyond the 396 px radius, also in a wider window.
    expectColourNear(image.getPixelAt(400, 360), background, 0, "old centre");
    expectColourNear(image.getPixelAt(1200, 360), background, 0, "right of the glow");
}

TEST_F(WindowPainting, CompiledInLogoIsDrawnTopLeft26PixelsHigh)
{
    // Kept at the size it is drawn (1920 x 389 scaled to 26 high: 128 wide), so painting never resamples.
    waitForLogo(window);
    ASSERT_TRUE(window.logoImage.isValid());
    EXPECT_EQ(window.logoImage.getWidth(), 128);
    EXPECT_EQ(window.logoImage.getHeight(), 26);

    const auto image = paintBackground(window, 800, 720);

    // The K's upright bar lies at the logo's left edge; the gap between K and A shows the background.
    EXPECT_GT(image.getPixelAt(12, 23).getBrightness(), 0.9f);
    expectColourNear(image.getPixelAt(38, 23), background, 1, "between letters");
    // Nothing of the logo below its 26-pixel row or right of its 128-pixel width.
    expectColourNear(image.getPixelAt(12, 37), background, 1, "below the logo");
    expectColourNear(image.getPixelAt(140, 23), background, 1, "right of the logo");
}

class LogoFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousFolder = juce::File::getCurrentWorkingDirectory();
        workFolder = juce::File::createTempFile("logo-cwd");
        workFolder.createDirectory();
        workFolder.setAsCurrentWorkingDirectory();
        logoFile = workFolder.getChildFile("Source/logo_full_white_cropped.png");
        logoFile.getParentDirectory().createDirectory();
    }

    void TearDown() override
    {
        previousFolder.setAsCurrentWorkingDirectory();
        workFolder.deleteRecursively();
    }

    juce::File previousFolder, workFolder, logoFile;
};

TEST_F(LogoFile, AFileBelowTheWorkingFolderReplacesTheCompiledInLogo)
{
    juce::Image red(juce::Image::ARGB, 200, 100, true);
    red.clear(red.getBounds(), juce::Colours::red);
    juce::FileOutputStream stream(logoFile);
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(red, stream));
    stream.flush();

    testsupport::MainComponentHarness harness;
    auto& window = harness.component();
    waitForLogo(window);
    EXPECT_EQ(window.logoImage.getWidth(), 52);
    EXPECT_EQ(window.logoImage.getHeight(), 26);

    // Drawn 26 high and 200 / 100 x 26 = 52 wide, never cropped.
    const auto image = paintBackground(window, 800, 720);
    EXPECT_EQ(image.getPixelAt(60, 30), juce::Colours::red);
    expectColourNear(image.getPixelAt(63, 30), background, 0, "right of a 52 px logo");
}

TEST_F(LogoFile, AFolderOfThatNameIsIgnoredAndAnUndecodableFileLeavesNoLogo)
{
    logoFile.createDirectory();
    {
        testsupport::MainComponentHarness harness;
        waitForLogo(harness.component());
        EXPECT_EQ(harness.component().logoImage.getWidth(), 128);
    }

    logoFile.deleteRecursively();
    logoFile.replaceWithText("not a picture");
    testsupport::MainComponentHarness harness;
    auto& window = harness.component();
    waitForLogo(window);
    EXPECT_FALSE(window.logoImage.isValid());

    const auto image = paintBackground(window, 800, 720);
    expectColourNear(image.getPixelAt(12, 23), background, 0, "no logo");
}
} // namespace
