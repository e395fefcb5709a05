#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace kestrune
{
/** The backdrop of the arpeggiator strip: one picture per colour scheme, drawn in code and
    kept as an image at the size and pixel scale it is shown at, so it stays sharp on any
    display. Draws nothing else and takes no clicks. */
class ArpSpaceBackground : public juce::Component
{
public:
    ArpSpaceBackground();

    /** Chooses the picture for the colour scheme (true: the dark scheme); the caller repaints. */
    void setColourSchemeOn (bool isOn) noexcept { schemeOn = isOn; }
    bool isColourSchemeOn() const noexcept { return schemeOn; }

    /** The picture of one scheme at a pixel size; what paint shows, scaled to the bounds. */
    static juce::Image makePicture (bool darkScheme, int pixelWidth, int pixelHeight);

    void paint (juce::Graphics& g) override;

private:
    static void drawBackdrop (juce::Graphics& g, bool darkScheme, float width, float height);

    bool schemeOn = true;
    std::array<juce::Image, 2> pictures;   // [0] light scheme, [1] dark scheme

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpSpaceBackground)
};
} // namespace kestrune
