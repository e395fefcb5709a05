#pragma once

#include "common/ParameterTable.h"
#include "voice/WaveModOscillator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kestrune
{
/** A picture of one stretch of the oscillator's output for the current Pitch, Width,
    PitchTrack, Beating, Mod Mix and Noise settings. It runs an oscillator of its own, never
    the voices', and draws again only when an input has moved by more than it would show.

    The last picture is kept as an image at the display's pixel scale, so a repaint for any
    other reason (an overlapping window, a resize of the host window) shows it unchanged.
    Message thread only. */
class WaveView : public juce::Component
{
public:
    /** The plain parameter values the picture depends on. */
    struct Inputs
    {
        float pitch = 0.5f;        // qt1
        float width = 0.304f;      // hr1
        float trackingMode = 1.0f; // md1
        float beating = 0.0f;      // oscfix
        float modMix = 0.0f;       // pl1
        float noise = 0.0f;        // ss1, on above 0
        float noiseVolume = 0.0f;  // sv1
    };

    /** The inputs read through a function from parameter index to plain value, such as the
        processor's cached values. */
    template <typename ValueOf>
    static Inputs readInputs (ValueOf&& valueOf)
    {
        return { valueOf (Param::qt1), valueOf (Param::hr1), valueOf (Param::md1), valueOf (Param::oscfix),
                 valueOf (Param::pl1), valueOf (Param::ss1), valueOf (Param::sv1) };
    }

    WaveView();

    /** Called by the window's refresh timer: copies the inputs that moved past their thresholds
        and asks for a redraw. Returns true when a redraw was asked for. */
    bool followInputs (const Inputs& inputs);

    /** Draws the wave again at the next paint, whatever moved (a colour change, say). */
    void requestRedraw();

    bool isRedrawPending() const noexcept { return needsRedraw; }

    /** The wave as last drawn, in the component's coordinates (empty before the first drawing). */
    const juce::Path& getWavePath() const noexcept { return wavePath; }

    /** The last picture, at the pixel scale it was painted at (invalid before the first drawing). */
    const juce::Image& getPicture() const noexcept { return picture; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    /** Everything the picture is made from; the same key draws the same picture. */
    struct PictureKey
    {
        int width = 0, height = 0;
        double pitch = 0, waveWidth = 0, trackingMode = 0, beat = 0, mix = 0, noiseLevel = 0;
        bool noiseOn = false;
        juce::uint32 colour = 0;

        bool operator== (const PictureKey& other) const noexcept;
    };

    PictureKey currentKey() const;
    void computeWavePath();
    void renderPicture (float pixelScale);

    // The inputs as last taken over; -1 marks "never set", so the first refresh always draws.
    // Double precision: at Width's maximum the stored 0.98 must differ from 1 by the whole 0.02.
    double pitch = -1.0;
    double width = -1.0;
    double trackingMode = -1.0;
    double beat = 0.0;
    double mix = 0.0;
    bool noiseOn = false;
    double noiseLevel = 0.1;

    bool needsRedraw = false;

    WaveModOscillator oscillator;
    std::vector<float> levels;   // 0 at the top, 1 at the bottom, one per oscillator sample
    juce::Path wavePath;
    juce::Image picture;
    float pictureScale = 0.0f;
    PictureKey drawnKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveView)
};
} // namespace kestrune
