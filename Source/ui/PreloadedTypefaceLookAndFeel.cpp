#include "ui/PreloadedTypefaceLookAndFeel.h"

#include <future>
#include <system_error>

namespace
{
// What the window's own texts are made of. Each glyph costs a walk over the whole character map, so
// rarer characters are left to load when first used.
constexpr const char* preloadedCharacters =
    " !'(),-./0123456789:?@ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

void loadGlyphs(const juce::Typeface::Ptr& typeface)
{
    if (typeface == nullptr)
        return;

    juce::Path outline;
    for (const auto* character = preloadedCharacters; *character != 0; ++character)
        typeface->getOutlineForGlyph(*character, outline);
}
} // namespace

PreloadedTypefaceLookAndFeel::PreloadedTypefaceLookAndFeel()
{
    // Fonts ask for their typeface by these style names; a typeface may call its own style otherwise
    // (the regular style of some families is "Book").
    const juce::Font regularFont(14.0f, juce::Font::plain), boldFont(14.0f, juce::Font::bold);
    regular.styleName = regularFont.getTypefaceStyle();
    bold.styleName = boldFont.getTypefaceStyle();

#if JUCE_LINUX
    // Only the system fonts read through FreeType load glyphs this slowly.
    startLoaders(regularFont, boldFont);
#endif
}

PreloadedTypefaceLookAndFeel::~PreloadedTypefaceLookAndFeel()
{
    joinLoaders();
}

void PreloadedTypefaceLookAndFeel::startLoaders(const juce::Font& regularFont, const juce::Font& boldFont)
{
    // The first thread creates both typefaces, one after the other, then loads the regular glyphs; the
    // second loads the bold ones once its typeface exists. Without threads the framework loads every
    // glyph when it is first used, as it always does.
    std::promise<void> created;
    typefacesCreated = created.get_future().share();
    try
    {
        regular.loader = std::thread(
            [this, regularFont, boldFont, created = std::move(created)]() mutable
            {
                regular.typeface = juce::Font::getDefaultTypefaceForFont(regularFont);
                bold.typeface = juce::Font::getDefaultTypefaceForFont(boldFont);
                created.set_value();
                loadGlyphs(regular.typeface);
            });
        bold.loader = std::thread(
            [this, created = typefacesCreated]
            {
                created.wait();
                loadGlyphs(bold.typeface);
            });
    }
    catch (const std::system_error&)
    {
    }
}

void PreloadedTypefaceLookAndFeel::finishPreloading()
{
    joinLoaders();
    preloaded.store(true);
}

void PreloadedTypefaceLookAndFeel::joinLoaders()
{
    for (auto* style : {&regular, &bold})
        if (style->loader.joinable())
            style->loader.join();
}

juce::Typeface::Ptr PreloadedTypefaceLookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    if (preloaded.load() && font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
    {
        const auto styleName = font.getTypefaceStyle();
        for (const auto* style : {&regular, &bold})
            if (style->typeface != nullptr && styleName == style->styleName)
                return style->typeface;
    }

    // Font files must not be opened on two threads at once: the framework opens its own only once the
    // preloaded ones are open (which takes no lock a caller of this may hold).
    if (typefacesCreated.valid())
        typefacesCreated.wait();

    return LookAndFeel_V4::getTypefaceForFont(font);
}
