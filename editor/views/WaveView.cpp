#include "WaveView.h"

#include <cmath>

namespace kestrune
{
namespace
{
// Smallest moves of each input that the picture shows.
constexpr double pitchStep = 0.001;
constexpr double widthStep = 0.02;
constexpr double modeStep = 0.01;
constexpr double mixStep = 0.01;      // also Beating, whose whole range is narrower
constexpr double noiseStep = 0.01;

// The stored width sits 2 % below the parameter, so the full width keeps asking for a redraw.
constexpr double storedWidthFactor = 0.98;

bool movedBy (double stored, float current, double step) noexcept
{
    return std::abs (stored - static_cast<double> (current)) >= step;
}
} // namespace

WaveView::WaveView()
{
    oscillator.setOversampled (false);
    oscillator.setSampleRate (16000.0f);
}

bool WaveView::followInputs (const Inputs& inputs)
{
    auto moved = false;

    if (movedBy (pitch, inputs.pitch, pitchStep) || movedBy (width, inputs.width, widthStep))
    {
        pitch = inputs.pitch;
        width = static_cast<double> (inputs.width) * storedWidthFactor;
        moved = true;
    }

    if (movedBy (trackingMode, inputs.trackingMode, modeStep))
    {
        trackingMode = inputs.trackingMode;
        moved = true;
    }

    if (movedBy (beat, inputs.beating, mixStep) || movedBy (mix, inputs.modMix, mixStep))
    {
        beat = inputs.beating;
        mix = inputs.modMix;
        moved = true;
    }

    if (noiseOn != (inputs.noise > 0.0f))
    {
        noiseOn = inputs.noise > 0.0f;
        moved = true;
    }

    if (movedBy (noiseLevel, inputs.noiseVolume, noiseStep))
    {
        noiseLevel = inputs.noiseVolume;
        moved = true;
    }

    if (moved)
        requestRedraw();

    return moved;
}

void WaveView::requestRedraw()
{
    needsRedraw = true;
    repaint();
}

void WaveView::resized()
{
    // The width sets the oscillator's rate and pitch: a new size is a new wave.
    requestRedraw();
}

void WaveView::lookAndFeelChanged()
{
    requestRedraw();
}

void WaveView::paint (juce::Graphics& g)
{
    if (needsRedraw)
    {
        needsRedraw = false;
        const auto key = currentKey();

        // Full width asks for a redraw at every refresh: the same inputs give the same
        // picture, so it is only made again when something it shows changed. Noise jitters
        // every drawing anew.
        if (noiseOn || wavePath.isEmpty() || ! (key == drawnKey))
        {
            computeWavePath();
            picture = {};
            drawnKey = key;
        }
    }

    if (wavePath.isEmpty())
        return;

    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (! picture.isValid() || ! juce::approximatelyEqual (pixelScale, pictureScale))
        renderPicture (pixelScale);

    g.drawImage (picture, getLocalBounds().toFloat());
}

bool WaveView::PictureKey::operator== (const PictureKey& other) const noexcept
{
    return width == other.width && height == other.height && pitch == other.pitch && waveWidth == other.waveWidth
        && trackingMode == other.trackingMode && beat == other.beat && mix == other.mix
        && noiseLevel == other.noiseLevel && noiseOn == other.noiseOn && colour == other.colour;
}

WaveView::PictureKey WaveView::currentKey() const
{
    return { getWidth(), getHeight(), pitch, width, trackingMode, beat, mix, noiseLevel, noiseOn,
             getLookAndFeel().findColour (juce::Label::textColourId).getARGB() };
}

void WaveView::computeWavePath()
{
    wavePath.clear();

    const auto w = getWidth();
    const auto h = getHeight();

    if (w <= 0 || h <= 0)
        return;

    oscillator.setSampleRate (static_cast<float> (4 * w));
    oscillator.setTrackingMode (static_cast<int> (trackingMode + 0.5));
    oscillator.setPitch (juce::jlimit (0.0f, 1.0f, static_cast<float> (pitch)));
    oscillator.setWidth (juce::jlimit (0.0f, 1.0f, static_cast<float> (width * width)));
    oscillator.setBeat (static_cast<float> (beat));
    oscillator.setMix (static_cast<float> (mix));
    oscillator.setNoise (noiseOn, static_cast<float> (noiseLevel));
    oscillator.restart();

    // No sweep and no bend: the fundamental is exactly this.
    oscillator.setFrequency (juce::jmin (8000.0f, static_cast<float> (w) / 3.0f * 0.25f));

    levels.resize (static_cast<size_t> (4 * w + 4));

    for (auto& level : levels)
    {
        auto output = oscillator.tick();

        if (std::abs (output) < 1.0e-8f)
            output = 0.0f;

        level = 0.5f - 0.5f * output;
    }

    // Every fourth value, one per pixel column.
    const auto rowOf = [&] (int column) { return levels[static_cast<size_t> (4 * column + 1)] * static_cast<float> (h - 1) + 0.5f; };

    if (std::isnan (rowOf (0)))
        return;

    wavePath.startNewSubPath (0.0f, rowOf (0));

    for (int column = 1; column < w; ++column)
    {
        const auto row = rowOf (column);

        if (std::isnan (row))
            break;

        wavePath.lineTo (static_cast<float> (column), row);
    }

    // Stretched over the whole width and the height less a pixel at top and bottom; a flat line
    // (nothing to stretch) stays in the middle.
    const auto bounds = wavePath.getBounds();
    const auto xScale = bounds.getWidth() > 0.0f ? static_cast<float> (w) / bounds.getWidth() : 1.0f;
    const auto yScale = bounds.getHeight() > 0.0f ? static_cast<float> (h - 2) / bounds.getHeight() : 0.0f;
    const auto yOffset = bounds.getHeight() > 0.0f ? 1.0f : 0.5f * static_cast<float> (h);

    wavePath.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY())
                                 .scaled (xScale, yScale)
                                 .translated (0.0f, yOffset));
}

void WaveView::renderPicture (float pixelScale)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto pixelWidth = juce::jmax (1, juce::roundToInt (w * pixelScale));
    const auto pixelHeight = juce::jmax (1, juce::roundToInt (h * pixelScale));

    picture = juce::Image (juce::Image::ARGB, pixelWidth, pixelHeight, true);
    pictureScale = pixelScale;

    juce::Graphics graphics (picture);
    graphics.addTransform (juce::AffineTransform::scale (static_cast<float> (pixelWidth) / w,
                                                         static_cast<float> (pixelHeight) / h));

    // Fades in from the left edge and out to the right.
    juce::ColourGradient fade (juce::Colours::transparentBlack, 0.0f, 0.0f,
                               juce::Colours::transparentBlack, w, 0.0f, false);
    fade.addColour (0.5, getLookAndFeel().findColour (juce::Label::textColourId));

    graphics.setGradientFill (fade);
    graphics.strokePath (wavePath, juce::PathStrokeType (0.9f));
}
} // namespace kestrune
