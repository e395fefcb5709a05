/*
 * Draws the base look's knobs, sliders and buttons from a palette. setPalette copies the palette
 * into the framework's colour scheme plus two button colour ids, and the drawings then read
 * colours through findColour or straight from the stored palette. Rotary knobs share knobGeometry,
 * which fits a square in the slider area and turns the slider position into an angle, and
 * drawValueArc, which strokes the track and value arcs; the body is the knob picture with a
 * pointer line over it. Bar and multi-value linear sliders are left to the framework's drawing.
 * Button texts share getTextButtonFont and buttonTextColour, which derived looks reuse.
 */
#include "QuorrelLookAndFeel_V1.h"

QuorrelLookAndFeel_V1::QuorrelLookAndFeel_V1()
{
    // Starts in the dark (on) scheme; calling setPalette again switches scheme.
    setPalette (kestrune::Palette::forScheme (true));
}

void QuorrelLookAndFeel_V1::setPalette (const kestrune::Palette& newPalette)
{
    // The copy is kept because some drawings read palette entries directly, such as the slider
    // track's outline, rather than through a colour id.
    palette = newPalette;
    // Sets the framework's colour ids from entries 0..8; the two button ids below come after it so
    // that they override whatever it gave them.
    setColourScheme (palette.toColourScheme());

    // A toggled button shows the default fill rather than the framework's highlight, lit, and
    // its text in the outline's dark colour reads on that bright fill in both schemes.
    setColour (juce::TextButton::buttonOnColourId, palette[kestrune::Palette::defaultFill]);
    setColour (juce::TextButton::textColourOnId, palette[kestrune::Palette::outline]);
}

std::optional<QuorrelLookAndFeel_V1::KnobGeometry> QuorrelLookAndFeel_V1::knobGeometry (int x, int y, int width, int height, float sliderPos,
                                                                                    float rotaryStartAngle, float rotaryEndAngle,
                                                                                    const juce::Slider& slider)
{
    // The knob's square is the shorter side less 2 units, centred: a 40 x 30 area gives a 28 x 28
    // square in its middle.
    const auto area = juce::Rectangle<int> (x, y, width, height).toFloat();
    const auto side = juce::jmin (area.getWidth(), area.getHeight()) - 2.0f;

    // Below 4 units the knob is not drawn at all; a 5-unit-high area gives side 3 and returns
    // nothing.
    if (side < 4.0f)
        return std::nullopt;

    // sliderPos runs 0..1 between the rotary angles: with start -2.4, end 2.4 and position 0.25
    // the pointer sits at -2.4 + 0.25 * 4.8 = -1.2 radians.
    return KnobGeometry { area.withSizeKeepingCentre (side, side), rotaryStartAngle,
                          rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle), rotaryEndAngle, slider.isEnabled() };
}

void QuorrelLookAndFeel_V1::drawValueArc (juce::Graphics& g, const KnobGeometry& knob, float lineWidth, juce::Colour track, juce::Colour fill)
{
    const auto centre = knob.square.getCentre();
    // The arc's centre line sits half a stroke inside the square so the stroke's outer edge just
    // meets it: side 28 and width 2 give radius 13.
    const auto radius = (knob.side() - lineWidth) * 0.5f;
    const auto startAngle = knob.startAngle;
    const auto valueAngle = knob.angle;
    const auto endAngle = knob.endAngle;
    const juce::PathStrokeType stroke (lineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path background;
    background.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, startAngle, endAngle, true);
    g.setColour (track);
    g.strokePath (background, stroke);

    // At the minimum no value arc is stroked, so the bare track shows.
    if (valueAngle != startAngle)
    {
        juce::Path value;
        value.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, startAngle, valueAngle, true);
        g.setColour (fill);
        g.strokePath (value, stroke);
    }
}

void QuorrelLookAndFeel_V1::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // A too-small area draws nothing.
    const auto knob = knobGeometry (x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
    if (! knob)
        return;

    const auto enabled = knob->enabled;
    const auto side = knob->side();
    const auto angle = knob->angle;
    // Every colour below goes through the knob's fade, so a disabled slider's arc, halo and
    // pointer are drawn at 40% alpha.
    const auto dim = [&knob] (juce::Colour c) { return knob->faded (c); };
    // The arc is 8% of the side but never under 1.5 units: side 28 gives 2.24, side 12 gives 1.5.
    const auto arcWidth = juce::jmax (1.5f, side * 0.08f);

    drawValueArc (g, *knob, arcWidth, dim (slider.findColour (juce::Slider::rotarySliderOutlineColourId)),
                  dim (slider.findColour (juce::Slider::rotarySliderFillColourId)));

    // The body is reduced by 1.4 arc widths on each side so it stays clear of the arc: side 28
    // with arc 2.24 leaves a body about 21.7 across.
    auto body = knob->square.reduced (arcWidth * 1.4f);

    // An owner's own background colour shows as a halo around the body.
    if (slider.isColourSpecified (juce::Slider::backgroundColourId))
    {
        g.setColour (dim (slider.findColour (juce::Slider::backgroundColourId)));
        // The halo reaches 0.4 arc widths past the body, still inside the gap to the arc.
        g.fillEllipse (body.expanded (arcWidth * 0.4f));
    }

    // A disabled body is drawn at 45% opacity; opacity goes back to full straight after the
    // picture is drawn.
    g.setOpacity (enabled ? 1.0f : 0.45f);
    knobPicture.draw (g, body);
    g.setOpacity (1.0f);

    const auto centre = body.getCentre();
    const auto radius = body.getWidth() * 0.5f;
    // Angle 0 points straight up and grows clockwise, since y grows downwards: angle pi/2 gives
    // direction (1, 0), to the right.
    const auto direction = juce::Point<float> (std::sin (angle), -std::cos (angle));
    // The pointer runs from 30% to 78% of the body radius, leaving the centre clear.
    const juce::Line<float> pointer (centre + direction * radius * 0.3f, centre + direction * radius * 0.78f);
    const auto pointerWidth = juce::jmax (1.2f, side * 0.07f);

    // A wider, dark, translucent stroke under the thumb-coloured one edges the pointer on both
    // sides.
    g.setColour (juce::Colour (0xaa000000));
    g.drawLine (pointer, pointerWidth * 1.6f);
    g.setColour (dim (slider.findColour (juce::Slider::thumbColourId)));
    g.drawLine (pointer, pointerWidth);
}

void QuorrelLookAndFeel_V1::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                              juce::Slider& slider)
{
    // Bar and two- or three-value sliders are drawn entirely by the framework.
    if (slider.isBar() || slider.isTwoValue() || slider.isThreeValue())
    {
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const auto area = juce::Rectangle<int> (x, y, width, height).toFloat();
    const auto horizontal = slider.isHorizontal();
    // Thickness is the slider's extent across its track.
    const auto thickness = horizontal ? area.getHeight() : area.getWidth();
    // The track is a quarter of that, kept within 2..6 units: 16 gives 4, 40 gives 6, 4 gives 2.
    const auto trackWidth = juce::jlimit (2.0f, 6.0f, thickness * 0.25f);
    const auto enabled = slider.isEnabled();
    const auto dim = [enabled] (juce::Colour c) { return enabled ? c : c.withMultipliedAlpha (0.4f); };

    // A vertical slider's track starts at the bottom, so its value line grows upwards.
    const auto start = horizontal ? juce::Point<float> (area.getX(), area.getCentreY())
                                  : juce::Point<float> (area.getCentreX(), area.getBottom());
    const auto end = horizontal ? juce::Point<float> (area.getRight(), area.getCentreY())
                                : juce::Point<float> (area.getCentreX(), area.getY());
    // sliderPos is already a pixel coordinate along the track, not a 0..1 proportion.
    const auto thumb = horizontal ? juce::Point<float> (sliderPos, area.getCentreY())
                                  : juce::Point<float> (area.getCentreX(), sliderPos);

    const juce::PathStrokeType stroke (trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path track;
    track.startNewSubPath (start);
    track.lineTo (end);
    // Multiplying the alpha by 1.5 strengthens a translucent background colour.
    g.setColour (dim (slider.findColour (juce::Slider::backgroundColourId)).withMultipliedAlpha (1.5f));
    g.strokePath (track, stroke);
    // A hairline in the palette's outline colour edges the track.
    g.setColour (dim (palette[kestrune::Palette::outline]).withAlpha (0.6f));
    g.strokePath (track, juce::PathStrokeType (0.6f));

    juce::Path value;
    value.startNewSubPath (start);
    value.lineTo (thumb);
    g.setColour (dim (slider.findColour (juce::Slider::trackColourId)));
    g.strokePath (value, stroke);

    // Thumb: a short rounded bar across the track.
    const auto thumbLength = juce::jmin (thickness * 0.8f, trackWidth * 3.2f);
    const auto thumbDepth = trackWidth * 1.6f;
    // Depth lies along the track and length across it, whichever way the slider runs.
    const auto thumbArea = horizontal ? juce::Rectangle<float> (thumbDepth, thumbLength).withCentre (thumb)
                                      : juce::Rectangle<float> (thumbLength, thumbDepth).withCentre (thumb);
    g.setColour (dim (slider.findColour (juce::Slider::thumbColourId)));
    g.fillRoundedRectangle (thumbArea, thumbDepth * 0.35f);
    g.setColour (juce::Colour (0x99000000));
    g.drawRoundedRectangle (thumbArea, thumbDepth * 0.35f, 0.6f);
}

void QuorrelLookAndFeel_V1::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                                  bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Inset half a unit so the 0.8-wide outline falls inside the component.
    const auto area = button.getLocalBounds().toFloat().reduced (0.5f);
    // Corners are 3 units, less on buttons under 12 units high, never more than a quarter of the
    // height.
    const auto corner = juce::jmin (3.0f, area.getHeight() * 0.25f);

    // A focused button is a little more saturated; a disabled one is at half alpha.
    auto base = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                                .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    // Pressing moves the colour further towards its contrast than hovering (0.2 against 0.05);
    // pressed wins when both are set.
    if (shouldDrawButtonAsDown || shouldDrawButtonAsHighlighted)
        base = base.contrasting (shouldDrawButtonAsDown ? 0.2f : 0.05f);

    // The fill grades from slightly brighter at the top to slightly darker at the bottom.
    g.setGradientFill (juce::ColourGradient::vertical (base.brighter (0.12f), area.getY(), base.darker (0.12f), area.getBottom()));
    g.fillRoundedRectangle (area, corner);

    // The outline takes the combo box outline colour, so buttons and boxes are edged alike.
    g.setColour (button.findColour (juce::ComboBox::outlineColourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.drawRoundedRectangle (area, corner, 0.8f);
}

juce::Font QuorrelLookAndFeel_V1::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Text is 72% of the height, held between the minimum and 14: height 16 gives 11.52, raised to
    // 12; height 18 gives 12.96; height 24 gives 17.28, capped at 14.
    return juce::Font (juce::jlimit (minimumTextHeight, 14.0f, (float) buttonHeight * 0.72f));
}

void QuorrelLookAndFeel_V1::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                                              bool shouldDrawButtonAsDown)
{
    const auto height = (float) button.getHeight();
    // The tick box is three quarters of the height, centred vertically and 2 units in from the
    // left.
    const auto tickWidth = height * 0.75f;
    drawTickBox (g, button, 2.0f, (height - tickWidth) * 0.5f, tickWidth, tickWidth, button.getToggleState(), button.isEnabled(),
                 shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    // The caption's height equals the tick box's, never below the minimum.
    g.setFont (juce::jmax (minimumTextHeight, height * 0.75f));
    // Text starts 6 units past the box: height 20 gives a 15-unit box and text from 21.
    const auto textLeft = juce::roundToInt (tickWidth) + 6;
    // One line, squeezed to as little as 70% width before it is cut.
    g.drawFittedText (button.getButtonText(), button.getLocalBounds().withTrimmedLeft (textLeft).withTrimmedRight (2),
                      juce::Justification::centredLeft, 1, 0.7f);
}

juce::Colour QuorrelLookAndFeel_V1::buttonTextColour (const juce::TextButton& button)
{
    // A toggled-on button uses the on text colour, which setPalette sets to the outline colour.
    const auto id = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    return button.findColour (id).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
}

void QuorrelLookAndFeel_V1::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool shouldDrawButtonAsDown)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (buttonTextColour (button));

    // A pressed button's text sinks by a pixel; long texts are squeezed rather than cut.
    const auto inset = juce::jmin (2, button.getHeight() / 4);
    const auto area = button.getLocalBounds().reduced (inset, 0).translated (0, shouldDrawButtonAsDown ? 1 : 0);
    // drawFittedText keeps one line and squeezes to 70% width before cutting.
    g.drawFittedText (button.getButtonText(), area, juce::Justification::centred, 1, 0.7f);
}
