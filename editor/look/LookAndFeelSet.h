#pragma once

#include "LookAndFeel_SimplyCenteredTextButtons.h"
#include "QuorrelLookAndFeel_V1.h"
#include "QuorrelLookAndFeel_V2.h"

#include <optional>

namespace kestrune
{
/** The window's three looks and the colour scheme they share. The window makes `windowLook`
    its default, gives rotary knobs `rotaryLook`, and the presets toolbar `toolbarLook`. */
class LookAndFeelSet
{
public:
    LookAndFeelSet();

    /** Copies the scheme's palette into all three looks and recolours their colour ids.
        Components must be told afterwards (sendLookAndFeelChange) to re-read colours. */
    void applyScheme (bool schemeOn);

    bool isSchemeOn() const noexcept { return schemeOn; }
    const Palette& palette() const noexcept { return windowLook.getPalette(); }

    /** The look a rotary knob uses: the metal knob with the scheme off, the flat one with it on. */
    juce::LookAndFeel& rotaryLook() noexcept;

    /** The background colour a knob of the parameter row gets in the present scheme, for the
        rows that have one of their own. */
    std::optional<juce::Colour> knobBackground (int parameterIndex) const;

    QuorrelLookAndFeel_V1 knobLook;
    QuorrelLookAndFeel_V2 windowLook;
    LookAndFeel_SimplyCenteredTextButtons toolbarLook;

private:
    bool schemeOn = true;
};
} // namespace kestrune
