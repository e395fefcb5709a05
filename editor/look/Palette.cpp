#include "Palette.h"

namespace kestrune
{
namespace
{
// The second set of each scheme; the first set is the same (on) or derived from it (off).
constexpr std::array<juce::uint32, 10> schemeOnColours {
    0xff323232, 0x55111100, 0xff323e44, 0xff111111, 0xffcccccc,
    0xff42a2ff, 0xffffffff, 0xff363b61, 0xffffffff, 0xffcccbab
};

// The light scheme's window and widget backgrounds are a shade lighter than they first were,
// so that its black text stands out from them by 4.5:1 once halved.
constexpr std::array<juce::uint32, 10> schemeOffColours {
    0xffeeeeff, 0xaaeeeeff, 0xff2c414c, 0xff222222, 0xff000000,
    0xff9999ee, 0xffffffff, 0xcc9080ff, 0xffffffff, 0xff000000
};

/** Entries the light scheme takes from its second set as they are: the fill of a lit button
    (halved, it was darker than an unlit one) and the two texts written on dark fills, menus and
    their highlight (halved, they could not be read on them). */
bool keptWholeInSchemeOff (size_t entry)
{
    return entry == Palette::defaultFill || entry == Palette::highlightedText || entry == Palette::menuText;
}
} // namespace

juce::Colour halfBrightness (juce::Colour colour)
{
    return juce::Colour (colour.getHue(), colour.getSaturation(), colour.getBrightness() * 0.5f, colour.getAlpha());
}

Palette Palette::forScheme (bool schemeOn)
{
    const auto& second = schemeOn ? schemeOnColours : schemeOffColours;
    Palette palette;

    for (size_t i = 0; i < second.size(); ++i)
    {
        const auto colour = juce::Colour (second[i]);
        palette.colours[i + secondSet] = colour;
        palette.colours[i] = schemeOn || keptWholeInSchemeOff (i) ? colour : halfBrightness (colour);
    }

    return palette;
}

juce::LookAndFeel_V4::ColourScheme Palette::toColourScheme() const
{
    return { colours[windowBackground], colours[widgetBackground], colours[menuBackground],
             colours[outline], colours[defaultText], colours[defaultFill],
             colours[highlightedText], colours[highlightedFill], colours[menuText] };
}
} // namespace kestrune
