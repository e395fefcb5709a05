#pragma once

// Measurements on what the editor's views draw: path points and image pixels.
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace viewMeasure
{
/** The points a path passes through, in order (curves are not used by the views). */
inline std::vector<juce::Point<float>> pathPoints (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;

    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back (it.x1, it.y1);

    return points;
}

/** The component painted into an image at a display scale, as the window would show it. */
inline juce::Image snapshot (juce::Component& component, float scale = 1.0f)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

/** Largest difference of any channel between two images of the same size (255 when they differ in size). */
inline int largestPixelDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return 255;

    int largest = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            largest = juce::jmax (largest, std::abs (p.getAlpha() - q.getAlpha()), std::abs (p.getRed() - q.getRed()),
                                  juce::jmax (std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue())));
        }

    return largest;
}

/** Share of pixels whose alpha exceeds a level. */
inline double inkedShare (const juce::Image& image, int alphaAbove = 0)
{
    int inked = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > alphaAbove)
                ++inked;

    return static_cast<double> (inked) / (image.getWidth() * image.getHeight());
}

/** Bounds of the pixels whose alpha exceeds a level (empty when none). */
inline juce::Rectangle<int> inkBounds (const juce::Image& image, int alphaAbove = 0)
{
    juce::Rectangle<int> bounds;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > alphaAbove)
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });

    return bounds;
}
} // namespace viewMeasure
