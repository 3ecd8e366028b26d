#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <future>
#include <thread>

// The app's default look and feel: the framework's own, except that the default sans-serif typeface's
// regular and bold styles arrive with the glyphs of the window's texts already loaded.
//
// Loading one glyph of a system font walks the font's whole character map for kerning pairs, so the
// first frame of the window spent tens of milliseconds in text. Here those glyphs load on two threads,
// each into a typeface of its own that nothing else can reach yet, while the message thread builds the
// window; `finishPreloading` hands them over. A font asked for before that gets the framework's
// typeface, as it would without this class.
class PreloadedTypefaceLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Starts creating the typefaces and loading their glyphs.
    PreloadedTypefaceLookAndFeel();
    ~PreloadedTypefaceLookAndFeel() override;

    // Waits for the glyphs; from then on the default sans-serif regular and bold come from here.
    void finishPreloading();

    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;

private:
    struct PreloadedStyle
    {
        juce::String styleName;
        juce::Typeface::Ptr typeface;
        std::thread loader;
    };

    void startLoaders(const juce::Font& regularFont, const juce::Font& boldFont);
    void joinLoaders();

    PreloadedStyle regular, bold;
    std::shared_future<void> typefacesCreated;
    std::atomic<bool> preloaded{false};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PreloadedTypefaceLookAndFeel)
};
