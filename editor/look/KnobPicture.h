#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace kestrune
{
/** The square knob body the first look-and-feel draws under its pointer: drawn with vectors
    in a 480-unit design square and rendered once per pixel size, so a knob drawn at the
    display's pixel scale is always sharp. */
class KnobPicture
{
public:
    static constexpr float designSize = 480.0f;

    /** The picture rendered at pixels × pixels (1..2048). */
    const juce::Image& at (int pixels);

    /** Draws the picture into area at the pixel scale g currently draws with. */
    void draw (juce::Graphics& g, juce::Rectangle<float> area);

    static void drawVector (juce::Graphics& g, float size);

private:
    static constexpr size_t maxCachedSizes = 32;
    std::map<int, juce::Image> cache;
};
} // namespace kestrune
