/*
 * Paints the upper backdrop: a gradient panel whose top edge dips once in each of four equal
 * quarters, faint dividers between the quarters, and a rotated caption strip at the left of each.
 * Colours come from the look-and-feel's palette when it is a QuorrelLookAndFeel_V1, otherwise from
 * the scheme flag; setSchemeOn repaints only on a real change.
 */
#include "TopSpaceBackground.h"

#include "editor/look/Contrast.h"
#include "editor/look/QuorrelLookAndFeel_V1.h"

namespace kestrune
{
namespace
{
// Each caption strip starts 58 px down and is 84 px tall and 16 px wide; the text box uses the
// same two sizes swapped, before rotation.
constexpr float captionTop = 58.0f;
constexpr float captionLength = 84.0f;
constexpr float captionThickness = 16.0f;

Palette paletteOf (juce::Component& component, bool schemeOn)
{
    if (auto* look = dynamic_cast<QuorrelLookAndFeel_V1*> (&component.getLookAndFeel()))
        return look->getPalette();

    return Palette::forScheme (schemeOn);
}
} // namespace

TopSpaceBackground::TopSpaceBackground()
{
    setInterceptsMouseClicks (false, false);
}

void TopSpaceBackground::setSchemeOn (bool on)
{
    if (schemeOn == on)
        return;

    schemeOn = on;
    repaint();
}

void TopSpaceBackground::paint (juce::Graphics& g)
{
    const auto palette = paletteOf (*this, schemeOn);
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    // The panel: a band under the top strip that dips a little between the sections.
    juce::Path panel;
    panel.startNewSubPath (0.0f, 20.0f);
    // Each quarter's edge runs flat at y 20 for its first 8%, curves down towards y 27 and is back
    // at 20 by 92%; with a width of 400 the first dip spans x 8 to 92.
    const auto quarter = width / 4.0f;
    for (int i = 0; i < 4; ++i)
    {
        const auto left = quarter * (float) i;
        panel.lineTo (left + quarter * 0.08f, 20.0f);
        panel.quadraticTo (left + quarter * 0.5f, 27.0f, left + quarter * 0.92f, 20.0f);
    }
    panel.lineTo (width, 20.0f);
    panel.lineTo (width, height);
    panel.lineTo (0.0f, height);
    panel.closeSubPath();

    const auto base = palette[Palette::windowBackground];
    const auto top = schemeOn ? base.brighter (0.25f) : base.brighter (0.5f);
    const auto bottom = schemeOn ? base.darker (0.3f) : base;
    g.setGradientFill (juce::ColourGradient::vertical (top, 20.0f, bottom, height));
    g.fillPath (panel);

    g.setColour (palette[Palette::outline].withAlpha (0.6f));
    g.strokePath (panel, juce::PathStrokeType (1.0f));

    // Section dividers.
    g.setColour (palette[Palette::outline].withAlpha (0.35f));
    for (int i = 1; i < 4; ++i)
        g.fillRect (quarter * (float) i - 1.0f, 30.0f, 1.0f, height - 36.0f);

    const char* captions[] = { "main pitch", "wave mod", "filters", "  envelope" };
    for (int i = 0; i < 4; ++i)
        drawCaption (g, quarter * (float) i, captionTop, captions[i]);
}

void TopSpaceBackground::drawCaption (juce::Graphics& g, float x, float y, const juce::String& text)
{
    const auto palette = paletteOf (*this, schemeOn);
    const juce::Rectangle<float> strip (x, y, captionThickness, captionLength);

    const auto stripColour = palette[Palette::highlightedFill].withAlpha (0.8f);
    g.setColour (stripColour);
    g.fillRoundedRectangle (strip, 3.0f);
    // The strip is translucent, so the text colour is chosen against the strip as it shows over
    // the window background.
    const auto ink = contrast::readableOn (palette[Palette::windowBackground].overlaidWith (stripColour), palette[Palette::defaultText]);

    // Lay the text out in an upright 84 × 16 box, then turn it a quarter anticlockwise into the strip.
    const juce::Graphics::ScopedSaveState saved (g);
    // Box point (0, 0) lands at (x, y + 84) and (84, 0) at (x, y), so the text starts at the
    // strip's bottom and reads upwards.
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi)
                        .translated (x, y + captionLength));
    g.setColour (ink);
    g.setFont (displayTypeface.font (16.5f).withExtraKerningFactor (0.02f));
    g.drawText (text, juce::Rectangle<float> (captionLength, captionThickness), juce::Justification::centred, false);
}
} // namespace kestrune
