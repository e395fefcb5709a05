#include "editor/look/QuorrelLookAndFeel_V2.h"

#include <gtest/gtest.h>

namespace
{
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
    juce::LookAndFeel::setDefaultLookAndFeel (&look);

    const auto plain = juce::Font (12.0f).getTypefacePtr();
    const auto bold = juce::Font (12.0f, juce::Font::bold).getTypefacePtr();
    const auto byName = juce::Font (look.getDisplayTypeface().get()).withHeight (14.0f).boldened().getTypefacePtr();

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    EXPECT_EQ (plain, look.getDisplayTypeface().get (false));
    EXPECT_EQ (bold, look.getDisplayTypeface().get (true));
    EXPECT_EQ (byName, look.getDisplayTypeface().get (true));
    EXPECT_EQ (bold->getStyle(), "Bold");
}
} // namespace
