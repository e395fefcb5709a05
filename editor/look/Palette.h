#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace kestrune
{
/** The window's 20 colours. Entries 0..8 take the framework's colour-scheme roles (in the
    order of juce::LookAndFeel_V4::ColourScheme::UIColour), entry 9 is an extra colour for
    custom drawing, and entries 10..19 are the second set the "off" scheme derives from. */
struct Palette
{
    enum Entry
    {
        windowBackground,
        widgetBackground,
        menuBackground,
        outline,
        defaultText,
        defaultFill,
        highlightedText,
        highlightedFill,
        menuText,
        extra,
        secondSet
    };

    static constexpr int size = 20;

    /** The colours of a scheme: on (the dark default) or off (the light one). */
    static Palette forScheme (bool schemeOn);

    juce::Colour operator[] (int entry) const { return colours[static_cast<size_t> (entry)]; }

    /** Entries 0..8 as the framework's colour scheme. */
    juce::LookAndFeel_V4::ColourScheme toColourScheme() const;

    std::array<juce::Colour, size> colours;
};

/** The colour with its brightness halved in hue/saturation/brightness terms, alpha kept. */
juce::Colour halfBrightness (juce::Colour colour);
} // namespace kestrune
