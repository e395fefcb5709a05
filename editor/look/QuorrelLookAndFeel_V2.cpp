/*
 * Refines the base look: the embedded display typeface serves as the default sans-serif, knobs
 * become flat shaded discs, and combo boxes, button texts and value bubbles get their own drawing.
 * Buttons marked with symbolTextProperty get the display typeface for their text and for the popup
 * menus they open. Since getPopupMenuFont cannot tell which menu it serves, the menu measuring and
 * drawing overrides set menuInDisplayTypeface for the span of each call, and getPopupMenuFont
 * reads it.
 */
#include "QuorrelLookAndFeel_V2.h"

QuorrelLookAndFeel_V2::QuorrelLookAndFeel_V2()
{
    // Sets the look's default sans-serif typeface; getTypefaceForFont below still picks the plain
    // or bold face itself.
    setDefaultSansSerifTypeface (displayTypeface.get());
}

juce::Typeface::Ptr QuorrelLookAndFeel_V2::getTypefaceForFont (const juce::Font& font)
{
    const auto& name = font.getTypefaceName();

    // Matching both the default sans-serif name and the family name gives the embedded faces, bold
    // included, to fonts asked for either way.
    if (name == juce::Font::getDefaultSansSerifFontName() || name == kestrune::DisplayTypeface::familyName)
        return displayTypeface.get (font.isBold());

    // Any other family is resolved as the base look does.
    return QuorrelLookAndFeel_V1::getTypefaceForFont (font);
}

void QuorrelLookAndFeel_V2::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // A lit button's dark text reads on its bright fill as it is.
    g.setFont (getTextButtonFont (button, button.getHeight()));
    // Same font and colour as the base look, but with no pressed offset and only a one-unit inset.
    g.setColour (buttonTextColour (button));
    // Squeezed rather than cut: the small square switches' "ON" at the smallest text height needs 0.6.
    g.drawFittedText (button.getButtonText(), button.getLocalBounds().reduced (1, 0), juce::Justification::centred, 1, 0.6f);
}

void QuorrelLookAndFeel_V2::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto knob = knobGeometry (x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
    if (! knob)
        return;

    const auto side = knob->side();
    const auto angle = knob->angle;
    const auto dim = [&knob] (juce::Colour c) { return knob->faded (c); };
    // The arc is 10% of the side, thicker than the base look's 8%, with the same 1.5-unit floor.
    const auto arcWidth = juce::jmax (1.5f, side * 0.1f);

    // The track is the outline colour with its alpha raised 1.6 times; the value arc takes the
    // thumb colour.
    drawValueArc (g, *knob, arcWidth, dim (slider.findColour (juce::Slider::rotarySliderOutlineColourId).withMultipliedAlpha (1.6f)),
                  dim (slider.findColour (juce::Slider::thumbColourId)));

    // Flat body, tinted by the owner's background colour when it has one.
    const auto body = knob->square.reduced (arcWidth * 1.5f);
    // An owner's colour is made opaque so the body hides what lies behind it; without one the
    // palette's highlighted fill is used.
    auto bodyColour = slider.isColourSpecified (juce::Slider::backgroundColourId)
                          ? slider.findColour (juce::Slider::backgroundColourId).withAlpha (1.0f)
                          : palette[kestrune::Palette::highlightedFill];
    bodyColour = dim (bodyColour);

    // The diagonal gradient lights the disc from the top left.
    g.setGradientFill (juce::ColourGradient (bodyColour.brighter (0.35f), body.getX(), body.getY(),
                                             bodyColour.darker (0.45f), body.getRight(), body.getBottom(), false));
    g.fillEllipse (body);
    g.setColour (dim (palette[kestrune::Palette::outline]));
    g.drawEllipse (body, juce::jmax (0.6f, side * 0.02f));

    const auto centre = body.getCentre();
    const auto radius = body.getWidth() * 0.5f;
    // Angle 0 points up and grows clockwise, as in the base look.
    const auto direction = juce::Point<float> (std::sin (angle), -std::cos (angle));
    g.setColour (dim (palette[kestrune::Palette::highlightedText]));
    // The pointer runs from 25% to 90% of the radius, in the highlighted text colour.
    g.drawLine ({ centre + direction * radius * 0.25f, centre + direction * radius * 0.9f }, juce::jmax (1.0f, side * 0.06f));
}

void QuorrelLookAndFeel_V2::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // Half-unit inset so the 0.8-wide outline falls inside the box.
    const auto area = juce::Rectangle<int> (width, height).toFloat().reduced (0.5f);
    const auto corner = juce::jmin (3.0f, area.getHeight() * 0.25f);

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (area, corner);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (area, corner, 0.8f);

    // A small down-pointing triangle at the right end.
    const auto arrowSize = juce::jmin (6.0f, area.getHeight() * 0.4f);
    // Its box is arrowSize wide and 0.6 of that high, centred one arrow size in from the right
    // edge.
    const auto arrowArea = juce::Rectangle<float> (arrowSize, arrowSize * 0.6f)
                               .withCentre ({ area.getRight() - arrowSize, area.getCentreY() });
    juce::Path arrow;
    // The two top corners and the bottom middle make the triangle point down.
    arrow.addTriangle (arrowArea.getTopLeft(), arrowArea.getTopRight(), arrowArea.getBottomLeft().withX (arrowArea.getCentreX()));
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.3f));
    g.fillPath (arrow);
}

void QuorrelLookAndFeel_V2::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Uses drawComboBox's arrow size doubled, so the label stops short of the arrow: height 20
    // gives 2 * 6 = 12 units.
    const auto arrowSpace = juce::roundToInt (2.0f * juce::jmin (6.0f, static_cast<float> (box.getHeight()) * 0.4f));
    // jmax keeps the width from going negative on very narrow boxes.
    label.setBounds (1, 0, juce::jmax (0, box.getWidth() - arrowSpace - 1), box.getHeight());
    label.setBorderSize ({ 0, 2, 0, 0 });
    label.setFont (getComboBoxFont (box));
    label.setMinimumHorizontalScale (0.7f);
}

juce::Font QuorrelLookAndFeel_V2::getComboBoxFont (juce::ComboBox& box)
{
    // 80% of the box height, never under the minimum.
    return juce::Font (juce::jmax (minimumTextHeight, static_cast<float> (box.getHeight()) * 0.8f));
}

void QuorrelLookAndFeel_V2::drawBubble (juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>& tip,
                                        const juce::Rectangle<float>& body)
{
    juce::Path bubble;
    // The bubble's outer bounds must take in the tip, hence the union with a one-unit box at it;
    // the arrow base is at most 12 units and a fifth of the body's width and height.
    bubble.addBubble (body.reduced (0.5f), body.getUnion (juce::Rectangle<float> (tip.x, tip.y, 1.0f, 1.0f)), tip, 3.0f,
                      juce::jmin (12.0f, body.getWidth() * 0.2f, body.getHeight() * 0.2f));

    // Slightly translucent menu background, edged in the default fill colour.
    g.setColour (palette[kestrune::Palette::menuBackground].withAlpha (0.95f));
    g.fillPath (bubble);
    g.setColour (palette[kestrune::Palette::defaultFill]);
    g.strokePath (bubble, juce::PathStrokeType (1.0f));
}

bool QuorrelLookAndFeel_V2::wantsSymbolText (const juce::Component* component)
{
    // A missing property reads as void, which converts to false, so only buttons that set it opt
    // in.
    return component != nullptr && static_cast<bool> (component->getProperties()[symbolTextProperty]);
}

juce::Font QuorrelLookAndFeel_V2::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    const auto font = QuorrelLookAndFeel_V1::getTextButtonFont (button, buttonHeight);
    // Keeps the base look's height and swaps only the typeface.
    return wantsSymbolText (&button) ? displayTypeface.font (font.getHeight()) : font;
}

juce::Font QuorrelLookAndFeel_V2::getPopupMenuFont()
{
    const auto font = QuorrelLookAndFeel_V1::getPopupMenuFont();
    // The flag is true only inside the two menu overrides below; elsewhere menus get the base
    // font.
    return menuInDisplayTypeface ? displayTypeface.font (font.getHeight()) : font;
}

// The menu's font has no say in which menu it serves: the calls that measure and draw a menu's
// items tell it by the flag. Headings keep the bold system font.
void QuorrelLookAndFeel_V2::getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                                  int& idealWidth, int& idealHeight, const juce::PopupMenu::Options& options)
{
    // ScopedValueSetter restores the flag when the call returns, so one menu's choice never
    // carries into another.
    const juce::ScopedValueSetter<bool> font (menuInDisplayTypeface, wantsSymbolText (options.getTargetComponent()));
    QuorrelLookAndFeel_V1::getIdealPopupMenuItemSizeWithOptions (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight, options);
}

void QuorrelLookAndFeel_V2::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted,
                                                          const juce::PopupMenu::Item& item, const juce::PopupMenu::Options& options)
{
    const juce::ScopedValueSetter<bool> font (menuInDisplayTypeface, wantsSymbolText (options.getTargetComponent()));
    QuorrelLookAndFeel_V1::drawPopupMenuItemWithOptions (g, area, isHighlighted, item, options);
}
