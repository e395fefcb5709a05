#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kestrune
{
/** The toggles' glow: a blurred copy of the button in a translucent colour behind it, drawn
    like the framework's glow effect.

    The window's lights repaint 50 times a second, and the framework hands every effect its
    whole button whenever the bounding box of a repaint touches it. So the blur, with the
    button drawn over it, is kept from one paint to the next while the button looks the same,
    and a paint that the clip leaves out costs nothing. */
class ToggleGlow : public juce::ImageEffectFilter
{
public:
    ToggleGlow (float radius, juce::Colour colour);

    void applyEffect (juce::Image& button, juce::Graphics& g, float scaleFactor, float alpha) override;

    /** How many times the blur has been worked out. */
    int blursMade() const noexcept { return blurs; }

private:
    bool looksAsLastTime (const juce::Image& button, float scaleFactor) const;

    float radius;
    juce::Colour colour;
    juce::Image lastButton, lastGlow, lastComposite;
    float lastScale = 0.0f;
    int blurs = 0;
};
} // namespace kestrune
