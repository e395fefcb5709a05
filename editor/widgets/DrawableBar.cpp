/*
 * Draws the bottom bar from left to right in paint: the optional picture at 90% of the bar's
 * height, then the product name, version and tagline, each placed after the measured width of the
 * one before, and finally the link icon. Paint also records where the icon landed in linkArea.
 * hitTest uses that area, so only that square takes the mouse. Entering and leaving it flips the
 * hover colour, and a press opens the home page through openLink.
 */
#include "DrawableBar.h"

#include "common/ProductInfo.h"
#include "editor/look/Contrast.h"
#include "engine/UserMessage.h"

namespace
{
constexpr const char* homePage = "https://www.kestrune.com";
constexpr const char* tagline = "  slow pads, drawn by hand";

/** A box with an arrow leaving it by the top right corner, in a unit square. */
juce::Path makeLinkIcon()
{
    // The paths are open strokes: the box leaves a gap at its top right for the arrow, whose head
    // is two segments meeting at (0.9, 0.1). Stroking them at width 0.1 gives an outline that can
    // be filled.
    juce::Path lines;
    lines.startNewSubPath (0.45f, 0.15f);
    lines.lineTo (0.15f, 0.15f);
    lines.lineTo (0.15f, 0.85f);
    lines.lineTo (0.85f, 0.85f);
    lines.lineTo (0.85f, 0.55f);
    lines.startNewSubPath (0.45f, 0.55f);
    lines.lineTo (0.9f, 0.1f);
    lines.startNewSubPath (0.6f, 0.1f);
    lines.lineTo (0.9f, 0.1f);
    lines.lineTo (0.9f, 0.4f);

    juce::Path outline;
    juce::PathStrokeType (0.1f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded).createStrokedPath (outline, lines);
    return outline;
}

juce::String architectureName()
{
   #if JUCE_INTEL
    return "Intel";
   #elif JUCE_ARM
    return "ARM";
   #else
    return "other";
   #endif
}
} // namespace

DrawableBar::DrawableBar()
    : productText (juce::String (productName) + " "),
      version (versionText()),
      linkTarget (homePage),
      icon (makeLinkIcon())
{
    setComponentID ("website");
}

juce::String DrawableBar::versionText()
{
    // The standard __DATE__ and __TIME__ macros are fixed when this file is compiled, not when the
    // program runs.
    return "v" + juce::String (productVersion) + " [" + __DATE__ + " " + __TIME__ + "] " + architectureName();
}

void DrawableBar::setImage (const juce::Image& newImage)
{
    image = newImage;
    repaint();
}

bool DrawableBar::hitTest (int x, int y)
{
    const auto px = (float) x;
    const auto py = (float) y;
    // Right and bottom edges are excluded, so a point lying exactly on them misses.
    return px >= linkArea.getX() && py >= linkArea.getY() && px < linkArea.getX() + linkArea.getWidth()
        && py < linkArea.getY() + linkArea.getHeight();
}

juce::Colour DrawableBar::getLinkColour() const
{
    const auto text = findColour (juce::Label::textColourId);
    return hovered ? kestrune::contrast::readableOn (findColour (juce::ResizableWindow::backgroundColourId),
                                                     findColour (juce::Slider::thumbColourId))
                   : text;
}

void DrawableBar::setHovered (bool isHovered)
{
    // Repaints only on a real change, since enter and exit may repeat the state already held.
    if (hovered == isHovered)
        return;

    hovered = isHovered;
    repaint();
}

void DrawableBar::mouseEnter (const juce::MouseEvent&)
{
    setHovered (true);
}

void DrawableBar::mouseExit (const juce::MouseEvent&)
{
    setHovered (false);
}

void DrawableBar::mouseDown (const juce::MouseEvent&)
{
    // A successful openLink ends the press here. Otherwise the user is told, by a box or by the
    // log.
    if (openLink != nullptr && openLink (linkTarget))
        return;

    // Asynchronous, and only where a box can be shown: a headless run must never block here.
    if (canShowMessageBox())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "No browser", "Website unreachable.");
    else
        juce::Logger::writeToLog ("No browser: Website unreachable.");
}

void DrawableBar::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    auto x = 0.0f;

    if (image.isValid())
    {
        const auto pictureHeight = 0.9f * height;
        // The width keeps the image's aspect ratio at the drawn height and is rounded to whole
        // pixels. A 300x100 image on a 40-pixel bar is drawn 36 high and 108 wide.
        const auto pictureWidth = (float) juce::roundToInt (pictureHeight * (float) image.getWidth() / (float) image.getHeight());
        const juce::Rectangle<float> pictureArea (0.005f * width, 0.08f * height, pictureWidth, pictureHeight);
        g.drawImage (image, pictureArea, juce::RectanglePlacement::stretchToFit);
        x = pictureArea.getRight() + 0.01f * width;
    }

    // Both read on the window's background in either scheme: the link in the text colour, the
    // tagline set apart by its slant rather than by a faint colour.
    const auto nameFont = juce::Font (height * 0.8f, juce::Font::bold);
    const auto smallFont = juce::Font (juce::jmax (12.0f, height * 0.6f));
    const auto linkColour = getLinkColour();
    // Each part is drawn in a box one pixel wider than its measured width, without ellipsis. x
    // advances by the width alone, so the parts sit flush.
    const auto drawPart = [&] (const juce::String& text, const juce::Font& font, juce::Colour colour) {
        const auto textWidth = font.getStringWidthFloat (text);
        g.setFont (font);
        g.setColour (colour);
        g.drawText (text, juce::Rectangle<float> (x, 0.0f, textWidth + 1.0f, height), juce::Justification::centredLeft, false);
        x += textWidth;
    };

    drawPart (productText, nameFont, linkColour);
    drawPart (version, smallFont, linkColour);
    drawPart (tagline, smallFont.italicised(), findColour (juce::Label::textColourId));

    const auto side = height * 0.7f;
    // The icon is square, 70% of the height, centred vertically and placed a fifth of the height
    // after the tagline. hitTest reads this, so the clickable square moves with the text's width.
    linkArea = { x + height * 0.2f, (height - side) * 0.5f, side, side };
    g.setColour (linkColour);
    g.fillPath (icon, icon.getTransformToScaleToFit (linkArea, true));
}
