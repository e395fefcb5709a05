/*
 * Draws the bottom bar's logo into a transparent ARGB image. On the left is a gradient-filled disc
 * holding a faint sine and a white eight-step staircase sampled from it; beside it is a row of
 * monoline capitals built from stroke functions. Everything is drawn in a fixed 3084 by 636 design
 * space under one uniform, centred scale, so any requested size keeps the same shape. The letters
 * are laid out in cap-height units, fitted to their area, stroked into an outline and filled with
 * the disc's two-colour gradient.
 */
#include "BarPicture.h"

#include <functional>
#include <vector>

namespace kestrune
{
namespace
{
// Drawn in a 3084 x 636 design space, then scaled to the requested pixels.
constexpr float designWidth = 3084.0f;
constexpr float designHeight = 636.0f;

constexpr float pi = juce::MathConstants<float>::pi;

const juce::Colour inkStart (0xff2f86e0);
const juce::Colour inkEnd (0xff6b4fd8);

/** One monoline capital: its advance width (in cap heights) and its strokes, drawn with the
    top-left corner at (x, 0) and the baseline at capHeight. */
struct Letter
{
    float width;
    std::function<void (juce::Path&, float x, float capHeight)> strokes;
};

void line (juce::Path& path, std::initializer_list<juce::Point<float>> points)
{
    // Needs at least one point: the first starts a new subpath and each later one is joined to it
    // by a straight line.
    auto point = points.begin();
    path.startNewSubPath (*point);

    while (++point != points.end())
        path.lineTo (*point);
}

std::vector<Letter> wordmarkLetters()
{
    using P = juce::Point<float>;

    const Letter letterT { 0.72f, [] (juce::Path& p, float x, float h)
    {
        const auto w = 0.72f * h;
        line (p, { P (x, 0), P (x + w, 0) });
        line (p, { P (x + w / 2, 0), P (x + w / 2, h) });
    } };

    const Letter letterA { 0.8f, [] (juce::Path& p, float x, float h)
    {
        const auto w = 0.8f * h;
        line (p, { P (x, h), P (x + w / 2, 0), P (x + w, h) });
        line (p, { P (x + 0.17f * w, 0.66f * h), P (x + 0.83f * w, 0.66f * h) });
    } };

    const Letter letterR { 0.64f, [] (juce::Path& p, float x, float h)
    {
        const auto w = 0.64f * h;
        const auto bowl = 0.27f * h;
        line (p, { P (x, h), P (x, 0), P (x + w - bowl, 0) });
        // Measured clockwise from twelve o'clock, 0 to pi runs from the bowl's top round its right
        // side to its bottom. It continues the current subpath, and the lineTo back to the stem
        // closes the bowl.
        p.addCentredArc (x + w - bowl, bowl, bowl, bowl, 0.0f, 0.0f, pi);
        p.lineTo (x, 2 * bowl);
        line (p, { P (x + 0.45f * w, 2 * bowl), P (x + w, h) });
    } };

    const Letter letterN { 0.7f, [] (juce::Path& p, float x, float h)
    {
        const auto w = 0.7f * h;
        line (p, { P (x, h), P (x, 0), P (x + w, h), P (x + w, 0) });
    } };

    const Letter letterO { 0.86f, [] (juce::Path& p, float x, float h)
    {
        p.addEllipse (x, 0, 0.86f * h, h);
    } };

    const Letter letterW { 1.04f, [] (juce::Path& p, float x, float h)
    {
        const auto width = 1.04f * h;
        line (p, { P (x, 0), P (x + 0.24f * width, h), P (x + 0.5f * width, 0.3f * h),
                   P (x + 0.76f * width, h), P (x + width, 0) });
    } };

    const Letter letterI { 0.0f, [] (juce::Path& p, float x, float h)
    {
        line (p, { P (x, 0), P (x, h) });
    } };

    const Letter letterC { 0.76f, [] (juce::Path& p, float x, float h)
    {
        const auto w = 0.76f * h;
        // Open to the right; angles run clockwise from twelve o'clock.
        p.addCentredArc (x + w / 2, h / 2, w / 2, h / 2, 0.0f, 0.78f * pi, 2.22f * pi, true);
    } };

    const Letter letterK { 0.64f, [] (juce::Path& p, float x, float h)
    {
        const auto w = 0.64f * h;
        line (p, { P (x, 0), P (x, h) });
        line (p, { P (x + w, 0), P (x, 0.62f * h) });
        line (p, { P (x + 0.32f * w, 0.42f * h), P (x + w, h) });
    } };

    return { letterT, letterA, letterR, letterN, letterO, letterW, letterI, letterC, letterK };
}

juce::Path wordmarkStrokes (float capHeight)
{
    constexpr float letterGap = 0.3f;
    constexpr float firstPairKerning = 0.14f;   // the T's bar overhangs the A

    juce::Path strokes;
    const auto letters = wordmarkLetters();
    auto x = 0.0f;

    for (size_t index = 0; index < letters.size(); ++index)
    {
        // With a cap height of 300, the T is 216 wide, the A starts at 216 + (0.3 - 0.14) x 300 =
        // 264, and each later gap is 90.
        if (index > 0)
            x += (letterGap - (index == 1 ? firstPairKerning : 0.0f)) * capHeight;

        letters[index].strokes (strokes, x, capHeight);
        x += letters[index].width * capHeight;
    }

    return strokes;
}

// The wave sign: a disc holding one cycle of a sine and the steps a track-and-hold makes of it.
void drawSign (juce::Graphics& g, juce::Rectangle<float> disc)
{
    g.setGradientFill (juce::ColourGradient (inkStart, disc.getX(), disc.getY(), inkEnd, disc.getRight(), disc.getBottom(), false));
    g.fillEllipse (disc);

    // For a 560-unit disc this trims 112 from each side and 156.8 from top and bottom, leaving a
    // 336 by 246.4 box for the wave.
    const auto inner = disc.reduced (0.2f * disc.getWidth(), 0.28f * disc.getHeight());
    const auto valueAt = [&inner] (float phase)
    {
        return inner.getCentreY() - 0.5f * inner.getHeight() * std::sin (2.0f * pi * phase);
    };

    juce::Path sine;
    juce::Path steps;
    constexpr int numSteps = 8;

    for (int point = 0; point <= 64; ++point)
    {
        const auto phase = static_cast<float> (point) / 64.0f;
        const auto at = juce::Point<float> (inner.getX() + phase * inner.getWidth(), valueAt (phase));

        if (point == 0)
            sine.startNewSubPath (at);
        else
            sine.lineTo (at);
    }

    for (int step = 0; step < numSteps; ++step)
    {
        const auto left = inner.getX() + inner.getWidth() * static_cast<float> (step) / numSteps;
        const auto right = inner.getX() + inner.getWidth() * static_cast<float> (step + 1) / numSteps;
        // Each step holds the sine's value at its left edge, so step 2 (phase 0.25) sits at the
        // top of the box.
        const auto held = valueAt (static_cast<float> (step) / numSteps);

        // The first step starts the path; each later one first rises or drops vertically from the
        // previous level, so the staircase stays connected.
        if (step == 0)
            steps.startNewSubPath (left, held);
        else
            steps.lineTo (left, held);

        steps.lineTo (right, held);
    }

    // For a 560-unit disc the steps are 25.2 units thick and the sine 15.12; the sine is drawn
    // first, so the steps lie over it.
    const auto thickness = 0.045f * disc.getHeight();
    g.setColour (juce::Colours::white.withAlpha (0.45f));
    g.strokePath (sine, juce::PathStrokeType (0.6f * thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colours::white);
    g.strokePath (steps, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

void drawWordmark (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto capHeight = area.getHeight();
    auto strokes = wordmarkStrokes (capHeight);
    const auto natural = strokes.getBounds();

    // Fit the letters' width into the area, keeping their proportions.
    const auto scale = juce::jmin (1.0f, area.getWidth() / natural.getWidth());
    // The letters span about 8.4 cap heights, about 2526 units at a cap height of 300, against a
    // 2344-unit area, so they shrink by roughly 0.93. They are then moved to the area's left edge
    // and centred vertically.
    strokes.applyTransform (juce::AffineTransform::translation (-natural.getX(), -natural.getY())
                                .scaled (scale)
                                .translated (area.getX(), area.getCentreY() - 0.5f * scale * natural.getHeight()));

    juce::Path outline;
    // The stroke is 0.15 of the scaled cap height; its outline is filled with a gradient running
    // across the area's width.
    juce::PathStrokeType (0.15f * capHeight * scale, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (outline, strokes);

    g.setGradientFill (juce::ColourGradient (inkStart, area.getX(), 0.0f, inkEnd, area.getRight(), 0.0f, false));
    g.fillPath (outline);
}
} // namespace

juce::Image makeBarPicture (int pixelWidth, int pixelHeight)
{
    // Sizes below 1 become 1, so a zero or negative request still gives a 1 by 1 transparent
    // image.
    juce::Image picture (juce::Image::ARGB, juce::jmax (1, pixelWidth), juce::jmax (1, pixelHeight), true);
    juce::Graphics g (picture);

    // Uniform scale, centred: the design keeps its shape whatever the requested aspect.
    const auto scale = juce::jmin (static_cast<float> (picture.getWidth()) / designWidth,
                                   static_cast<float> (picture.getHeight()) / designHeight);
    // Example: 1542 by 636 gives a scale of min(0.5, 1) = 0.5 and a vertical offset of (636 - 318)
    // / 2 = 159.
    g.addTransform (juce::AffineTransform::scale (scale).translated (0.5f * (static_cast<float> (picture.getWidth()) - scale * designWidth),
                                                                     0.5f * (static_cast<float> (picture.getHeight()) - scale * designHeight)));

    const auto disc = juce::Rectangle<float> (30.0f, 38.0f, 560.0f, 560.0f);
    drawSign (g, disc);
    // The letter area starts 110 units after the disc, is 300 high with its top at 168, and is
    // 2344 wide, ending 40 short of the right edge.
    drawWordmark (g, { disc.getRight() + 110.0f, 0.5f * (designHeight - 300.0f), designWidth - disc.getRight() - 150.0f, 300.0f });

    return picture;
}
} // namespace kestrune
