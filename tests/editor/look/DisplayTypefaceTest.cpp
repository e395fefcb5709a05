/*
 * Checks the bundled display typeface and how the window look hands it out. A helper turns one
 * character into a glyph outline, so each caption symbol can be compared with the fallback box the
 * font draws for a character it lacks. The other tests check three things. The typeface carries
 * its licence text. Installing the window look as the process-wide default makes plain and bold
 * default fonts resolve to its regular and bold typefaces. Only buttons flagged with the symbol
 * property, and only the popup menus they open, get the display font.
 */
#include "editor/look/QuorrelLookAndFeel_V2.h"

#include <gtest/gtest.h>

namespace
{
// Lays the character out on one line at the origin and merges its glyphs into one path, so two
// characters can be compared by the string form of their outlines.
juce::Path outlineOf (const juce::Font& font, juce::juce_wchar character)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, juce::String::charToString (character), 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    return path;
}

TEST (DisplayTypeface, CarriesTheCaptionSymbolsAsRealGlyphs)
{
    const kestrune::DisplayTypeface display;
    const auto font = display.font (40.0f);
    ASSERT_NE (display.get(), nullptr);
    EXPECT_EQ (display.get()->getName(), "Tarnowick Display");

    // A character the font lacks draws as its fallback box; every symbol must differ from it.
    const auto missing = outlineOf (font, 0xe000);

    for (const auto symbol : { 0xb2, 0xb3, 0xb5, 0xa7, 0xb6, 0x2191, 0x221e, 0x41 })
    {
        const auto outline = outlineOf (font, (juce::juce_wchar) symbol);
        EXPECT_FALSE (outline.isEmpty()) << std::hex << symbol;
        // Comparing path strings checks the exact outline, so a symbol that fell back to the box
        // fails here even though its path is not empty.
        EXPECT_NE (outline.toString(), missing.toString()) << std::hex << symbol;
    }
}

TEST (DisplayTypeface, CarriesItsLicence)
{
    const auto licence = kestrune::DisplayTypeface::licenceText();
    EXPECT_TRUE (licence.contains ("Bitstream Vera"));
    EXPECT_TRUE (licence.contains ("Permission is hereby granted"));
}

TEST (DisplayTypeface, IsTheDefaultSansSerifOfTheWindowLook)
{
    QuorrelLookAndFeel_V2 look;
    // Typeface lookup for a default-constructed font goes through the default look, so the three
    // fonts below must be made while this look is installed.
    juce::LookAndFeel::setDefaultLookAndFeel (&look);

    const auto plain = juce::Font (12.0f).getTypefacePtr();
    const auto bold = juce::Font (12.0f, juce::Font::bold).getTypefacePtr();
    // A font built from the typeface itself and then emboldened must resolve to the same bold
    // typeface as a default bold font.
    const auto byName = juce::Font (look.getDisplayTypeface().get()).withHeight (14.0f).boldened().getTypefacePtr();

    // The default is reset right after the fonts are made, so this stack-owned look is no longer
    // the process default once the test ends.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    EXPECT_EQ (plain, look.getDisplayTypeface().get (false));
    EXPECT_EQ (bold, look.getDisplayTypeface().get (true));
    EXPECT_EQ (byName, look.getDisplayTypeface().get (true));
    EXPECT_EQ (bold->getStyle(), "Bold");
}

TEST (DisplayTypeface, WritesTheButtonsAndMenusThatAskForItsSymbols)
{
    QuorrelLookAndFeel_V2 look;
    const auto display = look.getDisplayTypeface().get (false);
    juce::TextButton plain, symbols;
    // Only this property chooses the display font; the button's own text plays no part.
    symbols.getProperties().set (QuorrelLookAndFeel_V2::symbolTextProperty, true);

    EXPECT_EQ (look.getTextButtonFont (symbols, 14).getTypefacePtr(), display);
    EXPECT_NE (look.getTextButtonFont (plain, 14).getTypefacePtr(), display) << "user text keeps the system font";

    // A menu item with a symbol draws differently only in the menu of the asking button.
    const juce::PopupMenu::Item item (juce::String ("X= ") + juce::String::charToString (0xb3) + " Shift");
    // Renders the item into a fresh transparent 200 x 24 image with the given component as the
    // menu's target, so the two renders differ only in which button asked.
    const auto drawnFor = [&] (juce::Component& target)
    {
        juce::Image image (juce::Image::ARGB, 200, 24, true);
        juce::Graphics g (image);
        look.drawPopupMenuItemWithOptions (g, { 0, 0, 200, 24 }, false, item, juce::PopupMenu::Options().withTargetComponent (&target));
        return image;
    };
    const auto withSymbols = drawnFor (symbols);
    const auto withoutSymbols = drawnFor (plain);
    int differing = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 200; ++x)
            differing += withSymbols.getPixelAt (x, y) != withoutSymbols.getPixelAt (x, y) ? 1 : 0;
    // More than 10 of the 4800 pixels must change, enough to show the text was drawn with a
    // different font.
    EXPECT_GT (differing, 10);
    EXPECT_NE (look.getPopupMenuFont().getTypefacePtr(), display) << "other menus go back to the system font";
}
} // namespace
