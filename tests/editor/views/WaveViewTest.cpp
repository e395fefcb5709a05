/*
 * Checks the oscillator wave view. The tests cover how many cycles it draws for a given width, and
 * that pitch tracking with no width or mod mix draws a clean sine filling the height. They check
 * which input changes trigger a redraw and when the last picture is reused, and that noise varies
 * every drawing. They also check how inputs are read from parameters and that the picture is
 * rendered at the display's pixel scale. Helpers turn the view's wave path into a signal around
 * its middle and fit a sine of known phase to it by least squares.
 */
#include "editor/views/WaveView.h"
#include "support/ProcessorHarness.h"
#include "support/SignalMeasures.h"
#include "ViewMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using kestrune::WaveView;

namespace
{
// Fields not set here keep their defaults from Inputs.
WaveView::Inputs plainSine()
{
    WaveView::Inputs inputs;
    inputs.pitch = 0.5f;
    inputs.width = 0.0f;
    inputs.trackingMode = 1.0f;
    inputs.modMix = 0.0f;
    return inputs;
}

/** The drawn wave, one value per point, positive upwards around the view's middle. */
std::vector<float> drawnSignal (const WaveView& view)
{
    std::vector<float> signal;
    // Path y grows downward, so middle minus y makes upward values positive and centres them on
    // zero.
    const auto middle = 0.5f * static_cast<float> (view.getHeight());

    for (const auto& point : viewMeasure::pathPoints (view.getWavePath()))
        signal.push_back (middle - point.y);

    return signal;
}

/** Draws a view of the given size for the inputs and returns its picture at scale 1. */
juce::Image draw (WaveView& view, int width, int height, const WaveView::Inputs& inputs)
{
    view.setSize (width, height);
    view.followInputs (inputs);
    // Snapshot at scale 1, so the image is the view's size in pixels.
    return viewMeasure::snapshot (view);
}

/** Least-squares fit of a sine of known phase steps plus an offset; returns the RMS residual
    relative to the fitted amplitude, and the amplitude itself. */
struct SineFit
{
    double amplitude;
    double relativeResidual;
};

// Builds the normal equations for y ≈ a sin(phase) + b cos(phase) + c over the samples from skip
// on: s sums products of pairs of basis values, and r sums each basis value times y.
SineFit fitSine (const std::vector<float>& y, const std::vector<double>& phase, size_t skip)
{
    double s[3][3] {}, r[3] {};

    for (size_t i = skip; i < y.size(); ++i)
    {
        const double basis[3] { std::sin (phase[i]), std::cos (phase[i]), 1.0 };

        for (int a = 0; a < 3; ++a)
        {
            r[a] += basis[a] * y[i];

            for (int b = 0; b < 3; ++b)
                s[a][b] += basis[a] * basis[b];
        }
    }

    // Cramer's rule on the 3 x 3 normal equations.
    const auto det = [] (const double m[3][3])
    {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
             + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    double coefficient[3];

    // Each coefficient is the determinant of s with column c replaced by r, divided by the
    // determinant of s.
    for (int c = 0; c < 3; ++c)
    {
        double m[3][3];

        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                m[a][b] = b == c ? r[a] : s[a][b];

        coefficient[c] = det (m) / det (s);
    }

    double residual = 0.0;

    for (size_t i = skip; i < y.size(); ++i)
    {
        const auto fitted = coefficient[0] * std::sin (phase[i]) + coefficient[1] * std::cos (phase[i]) + coefficient[2];
        residual += (y[i] - fitted) * (y[i] - fitted);
    }

    // The amplitude is the length of (a, b), e.g. a = 3 and b = 4 give 5. The residual is the RMS
    // error over the fitted samples divided by that amplitude, so 0.01 means errors of 1% of the
    // amplitude.
    const auto amplitude = std::hypot (coefficient[0], coefficient[1]);
    return { amplitude, std::sqrt (residual / static_cast<double> (y.size() - skip)) / amplitude };
}
} // namespace

// The view runs its oscillator at 16000 Hz (or 4 x the width above 4000 px) with a fundamental
// of width / 12 Hz, and draws every fourth of 4 x width + 4 samples.
TEST (WaveView, DrawsTheCyclesItsWidthGives)
{
    struct Case
    {
        int width;
        double expectedCycles;
    };

    // Cycles = (width / 12 Hz) x (4 x width samples / sample rate). 600 gives 50 Hz over 2400 /
    // 16000 s, which is 7.5 cycles. 6000 runs at 24000 Hz, so 500 Hz over one second gives 500
    // cycles.
    for (const auto& c : { Case { 600, 7.5 }, Case { 756, 756.0 * 756.0 / 48000.0 }, Case { 6000, 500.0 } })
    {
        SCOPED_TRACE (c.width);
        WaveView view;
        draw (view, c.width, 32, plainSine());

        const auto signal = drawnSignal (view);
        // One path point per pixel column.
        ASSERT_EQ (signal.size(), static_cast<size_t> (c.width));

        // Rising crossings give cycles per point; times the point count that gives cycles across
        // the whole view.
        const auto cyclesPerPoint = measure::risingCrossingFrequency (signal, 1.0);
        EXPECT_NEAR (cyclesPerPoint * c.width, c.expectedCycles, 0.01 * c.expectedCycles);
    }
}

TEST (WaveView, PitchTrackingWithoutWidthOrMixDrawsAPlainSineAtFullHeight)
{
    struct Case
    {
        const char* name;
        float width, modMix;
        bool plain;
    };

    constexpr int width = 600, height = 40;

    for (const auto& c : { Case { "no width, no mix", 0.0f, 0.0f, true },
                           Case { "width", 0.8f, 0.0f, false },
                           Case { "width and mod mix", 0.5f, 0.6f, false },
                           // With no width the gate stays open: the mix only adds a constant.
                           Case { "mod mix alone", 0.0f, 0.6f, true } })
    {
        SCOPED_TRACE (c.name);
        auto inputs = plainSine();
        inputs.width = c.width;
        inputs.modMix = c.modMix;

        WaveView view;
        const auto picture = draw (view, width, height, inputs);
        const auto signal = drawnSignal (view);

        // Point i is oscillator sample 4i + 1 of a 50 Hz sine at 16000 Hz.
        std::vector<double> phase;

        // E.g. point 10 is sample 41, at phase 2π x 50 x 41 / 16000 ≈ 0.805 rad.
        for (size_t i = 0; i < signal.size(); ++i)
            phase.push_back (juce::MathConstants<double>::twoPi * 50.0 * static_cast<double> (4 * i + 1) / 16000.0);

        const auto fit = fitSine (signal, phase, 4);

        if (c.plain)
        {
            // A residual below 1% of the amplitude means no other shape is mixed in. The amplitude
            // must then be 0.5 x (40 - 2) = 19 pixels.
            EXPECT_LT (fit.relativeResidual, 0.01);
            // Stretched from one pixel below the top to one above the bottom.
            EXPECT_NEAR (fit.amplitude, 0.5 * (height - 2), 0.2);

            // And the picture shows it there: ink in the top and bottom rows near the middle.
            const auto middle = viewMeasure::inkBounds (picture.getClippedImage ({ width / 4, 0, width / 2, height }), 40);
            EXPECT_LE (middle.getY(), 1);
            EXPECT_GE (middle.getBottom(), height - 1);
        }
        else
        {
            // Width bends the wave away from a sine, so the fit must miss by more than 10% of the
            // amplitude.
            EXPECT_GT (fit.relativeResidual, 0.1);
        }
    }
}

TEST (WaveView, RedrawsOnlyWhenAnInputMovesPastWhatItShows)
{
    struct Step
    {
        const char* name;
        std::function<void (WaveView::Inputs&)> change;
        bool redraws;
    };

    // Steps accumulate, each changing the inputs as the step before left them. Width is set
    // outright: 0.495 keeps 0.4851, within 0.005 of the 0.49 already shown, while 0.535 keeps
    // about 0.524.
    const std::vector<Step> steps {
        { "nothing moved", [] (auto&) {}, false },
        { "pitch by 0.0005", [] (auto& i) { i.pitch += 0.0005f; }, false },
        { "pitch by 0.002", [] (auto& i) { i.pitch += 0.002f; }, true },
        // Width is kept as 0.98 of the parameter: 0.49 for 0.5.
        { "width to 0.495", [] (auto& i) { i.width = 0.495f; }, false },
        { "width to 0.535", [] (auto& i) { i.width = 0.535f; }, true },
        { "tracking mode 1 to 2", [] (auto& i) { i.trackingMode = 2.0f; }, true },
        { "mod mix by 0.005", [] (auto& i) { i.modMix += 0.005f; }, false },
        { "mod mix by 0.02", [] (auto& i) { i.modMix += 0.02f; }, true },
        { "noise on", [] (auto& i) { i.noise = 1.0f; }, true },
        { "noise volume by 0.005", [] (auto& i) { i.noiseVolume += 0.005f; }, false },
        { "noise volume by 0.05", [] (auto& i) { i.noiseVolume += 0.05f; }, true },
        { "noise off", [] (auto& i) { i.noise = 0.0f; }, true },
    };

    WaveView view;
    view.setSize (300, 32);
    auto inputs = plainSine();
    inputs.width = 0.5f;
    inputs.noiseVolume = 0.2f;

    EXPECT_TRUE (view.followInputs (inputs)) << "the first refresh always draws";
    // Painting clears the pending redraw, so the first step starts with none pending.
    viewMeasure::snapshot (view);

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        step.change (inputs);
        // followInputs reports whether it asked for a redraw, and isRedrawPending must agree until
        // the next paint.
        EXPECT_EQ (view.followInputs (inputs), step.redraws);
        EXPECT_EQ (view.isRedrawPending(), step.redraws);
        viewMeasure::snapshot (view);
        EXPECT_FALSE (view.isRedrawPending()) << "a paint draws what was asked for";
    }
}

TEST (WaveView, BeatingAloneNeverRedraws)
{
    // Whichever end of its range Beating was last taken over at, the whole sweep stays below
    // the threshold.
    for (const auto start : { -0.005f, 0.0f, 0.005f })
    {
        SCOPED_TRACE (start);
        WaveView view;
        view.setSize (300, 32);
        auto inputs = plainSine();
        inputs.beating = start;
        inputs.modMix = 0.5f;   // takes Beating over along with the mix
        view.followInputs (inputs);

        // Sweeps beating from -0.005 to 0.005 in 101 steps of 0.0001.
        for (int step = 0; step <= 100; ++step)
        {
            inputs.beating = -0.005f + 0.0001f * static_cast<float> (step);
            EXPECT_FALSE (view.followInputs (inputs)) << inputs.beating;
        }
    }
}

TEST (WaveView, FullWidthRedrawsAtEveryRefreshWithoutMakingTheSamePictureAgain)
{
    WaveView view;
    view.setSize (300, 32);
    auto inputs = plainSine();
    inputs.width = 1.0f;

    EXPECT_TRUE (view.followInputs (inputs));
    const auto first = viewMeasure::snapshot (view);
    // The address of the picture's pixel buffer is kept to check below that the picture is reused
    // rather than rebuilt.
    const auto* pixels = view.getPicture().getPixelData();

    for (int refresh = 0; refresh < 5; ++refresh)
    {
        // At full width every refresh asks for a redraw, yet the same inputs must give the
        // identical picture from the same buffer.
        EXPECT_TRUE (view.followInputs (inputs)) << refresh;
        EXPECT_EQ (viewMeasure::largestPixelDifference (viewMeasure::snapshot (view), first), 0);
        EXPECT_EQ (view.getPicture().getPixelData(), pixels) << "the same inputs reuse the picture";
    }
}

TEST (WaveView, NoiseJittersEveryDrawing)
{
    WaveView view;
    view.setSize (300, 32);
    auto inputs = plainSine();
    inputs.width = 1.0f;   // redraws at every refresh
    inputs.noise = 1.0f;
    inputs.noiseVolume = 0.5f;

    view.followInputs (inputs);
    const auto first = viewMeasure::snapshot (view);
    ASSERT_TRUE (view.followInputs (inputs));
    // Two drawings with unchanged inputs must differ by more than 20 in some channel of some
    // pixel.
    EXPECT_GT (viewMeasure::largestPixelDifference (viewMeasure::snapshot (view), first), 20);
}

TEST (WaveView, ReadsItsInputsFromTheirParameters)
{
    struct Row
    {
        Param::Index parameter;
        float value;
        // A pointer to the Inputs field the parameter must land in, so one loop can check every
        // row.
        float WaveView::Inputs::*input;
    };

    const Row rows[] { { Param::qt1, 0.25f, &WaveView::Inputs::pitch },
                       { Param::hr1, 0.75f, &WaveView::Inputs::width },
                       { Param::md1, 2.0f, &WaveView::Inputs::trackingMode },
                       { Param::oscfix, 0.003f, &WaveView::Inputs::beating },
                       { Param::pl1, 0.4f, &WaveView::Inputs::modMix },
                       { Param::ss1, 1.0f, &WaveView::Inputs::noise },
                       { Param::sv1, 0.3f, &WaveView::Inputs::noiseVolume } };

    ProcessorHarness harness;

    for (const auto& row : rows)
        harness.set (row.parameter, row.value);

    // readInputs takes a function from parameter index to value, so here it reads straight from
    // the harness; each field must then equal its parameter's value to within 1e-6.
    const auto inputs = WaveView::readInputs ([&harness] (Param::Index index) { return harness.get (index); });

    for (const auto& row : rows)
        EXPECT_NEAR (inputs.*row.input, row.value, 1.0e-6f) << parameterTable[static_cast<size_t> (row.parameter)].id;
}

TEST (WaveView, KeepsTheLastPictureWhenRepaintedWithoutAChange)
{
    WaveView view;
    const auto first = draw (view, 300, 32, plainSine());
    ASSERT_GT (viewMeasure::inkedShare (first, 40), 0.01);

    // The same inputs again report no redraw, and the repaint must equal the first picture pixel
    // for pixel.
    EXPECT_FALSE (view.followInputs (plainSine()));
    const auto again = viewMeasure::snapshot (view);
    EXPECT_EQ (viewMeasure::largestPixelDifference (first, again), 0);
}

TEST (WaveView, PictureIsDrawnAtTheDisplaysPixelScale)
{
    constexpr int width = 300, height = 32;
    WaveView view;
    draw (view, width, height, plainSine());

    for (const auto scale : { 2.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        const auto shown = viewMeasure::snapshot (view, scale);
        // The picture is made at the scaled pixel width: 300 x 2 = 600 and 300 x 1.5 = 450.
        EXPECT_EQ (view.getPicture().getWidth(), juce::roundToInt (width * scale));

        // As sharp as stroking the wave directly at that scale.
        juce::Image direct (juce::Image::ARGB, shown.getWidth(), shown.getHeight(), true);
        {
            juce::Graphics g (direct);
            // The reference strokes the same path 0.9 wide through the same scale, under a
            // horizontal gradient from transparent at both ends to the label text colour in the
            // middle.
            g.addTransform (juce::AffineTransform::scale (static_cast<float> (direct.getWidth()) / width,
                                                          static_cast<float> (direct.getHeight()) / height));
            juce::ColourGradient fade (juce::Colours::transparentBlack, 0.0f, 0.0f, juce::Colours::transparentBlack,
                                       static_cast<float> (width), 0.0f, false);
            fade.addColour (0.5, view.getLookAndFeel().findColour (juce::Label::textColourId));
            g.setGradientFill (fade);
            g.strokePath (view.getWavePath(), juce::PathStrokeType (0.9f));
        }

        // At most 8 per channel allows for antialiasing differences between the two renderings.
        EXPECT_LE (viewMeasure::largestPixelDifference (shown, direct), 8);
    }
}
