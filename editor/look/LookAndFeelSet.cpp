/*
 * Holds the three look-and-feels and switches them together between the two colour schemes. The
 * current scheme also decides the rotary knob look and the per-parameter knob backgrounds.
 */
#include "LookAndFeelSet.h"

#include "common/ParameterTable.h"

namespace kestrune
{
namespace
{
/** Each channel a third of the way towards white: 255 - (255 - c) * 2/3. */
juce::Colour lightened (juce::Colour colour)
{
    // Integer arithmetic truncates. A channel of 0x33 (51) becomes 255 − 204 × 2 / 3 = 255 − 136 =
    // 119.
    const auto lift = [] (juce::uint8 c) { return (juce::uint8) (255 - (255 - c) * 2 / 3); };
    return juce::Colour (lift (colour.getRed()), lift (colour.getGreen()), lift (colour.getBlue()), colour.getAlpha());
}
} // namespace

LookAndFeelSet::LookAndFeelSet()
{
    // A new set starts with the scheme-on palette, which matches the initial value of schemeOn.
    applyScheme (true);
}

void LookAndFeelSet::applyScheme (bool on)
{
    schemeOn = on;
    const auto colours = Palette::forScheme (on);
    knobLook.setPalette (colours);
    windowLook.setPalette (colours);
    toolbarLook.setPalette (colours);
}

juce::LookAndFeel& LookAndFeelSet::rotaryLook() noexcept
{
    return schemeOn ? static_cast<juce::LookAndFeel&> (windowLook) : knobLook;
}

std::optional<juce::Colour> LookAndFeelSet::knobBackground (int parameterIndex) const
{
    if (parameterIndex == Param::pl1)
    {
        const auto colour = juce::Colour (0xff3300bb);
        return (schemeOn ? colour : lightened (colour)).withAlpha (0.9f);
    }

    if (parameterIndex == Param::qt1)
        return juce::Colour (schemeOn ? 0xffaa0000 : 0xffc65454);

    if (parameterIndex == Param::hr1)
        return juce::Colour (schemeOn ? 0xffbb8800 : 0xffd1af54);

    // Every row whose index lies from delay to mix in the parameter table gets the window
    // background, in either scheme.
    if (parameterIndex >= Param::delay && parameterIndex <= Param::mix)
        return palette()[Palette::windowBackground];

    return std::nullopt;
}
} // namespace kestrune
