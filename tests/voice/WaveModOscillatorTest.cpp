#include "voice/ModulatorRatios.h"
#include "voice/WaveModOscillator.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

namespace
{
struct Settings
{
    float rate = 48000.0f;
    bool oversampled = false;
    int mode = 1;
    float pitch = 0.5f;
    float width = 0.0f;
    float mix = 0.0f;
    float beat = 0.0f;
    bool noiseOn = false;
    float noiseLevel = 0.0f;
};

void apply (WaveModOscillator& osc, const Settings& s)
{
    osc.setOversampled (s.oversampled);
    osc.setSampleRate (s.rate);
    osc.setTrackingMode (s.mode);
    osc.setPitch (s.pitch);
    osc.setWidth (s.width);
    osc.setMix (s.mix);
    osc.setBeat (s.beat);
    osc.setNoise (s.noiseOn, s.noiseLevel);
    osc.restart();
}

/** Renders skip + length samples of a steady note and returns the last length. */
std::vector<float> render (WaveModOscillator& osc, float noteHz, int length, int skip = 0)
{
    std::vector<float> out;
    out.reserve (static_cast<size_t> (length));

    for (int i = 0; i < skip + length; ++i)
    {
        osc.setFrequency (noteHz);
        const auto value = osc.tick();

        if (i >= skip)
            out.push_back (value);
    }

    return out;
}

std::vector<float> render (const Settings& s, float noteHz, int length, int skip = 0)
{
    WaveModOscillator osc;
    apply (osc, s);
    return render (osc, noteHz, length, skip);
}

template <typename Case>
std::string caseName (const ::testing::TestParamInfo<Case>& param)
{
    return param.param.name;
}
} // namespace

//==============================================================================
// Mode 1, width 0, mix 0, no noise: the gate stays open and the output is the carrier sine.

struct SineCase
{
    const char* name;
    float rate;
    bool oversampled;
    float noteHz;
};

void PrintTo (const SineCase& c, std::ostream* os) { *os << c.name; }

class PlainSine : public ::testing::TestWithParam<SineCase> {};

TEST_P (PlainSine, IsASineAtTheNotePitch)
{
    const auto c = GetParam();
    Settings s;
    s.rate = c.rate;
    s.oversampled = c.oversampled;

    const auto out = render (s, c.noteHz, static_cast<int> (c.rate), 2000);
    const auto rate = static_cast<double> (c.rate);

    const auto expectedHz = static_cast<double> (c.noteHz);
    EXPECT_NEAR (measure::risingCrossingFrequency (out, rate), expectedHz, expectedHz * 1.0e-4);

    const auto fundamental = measure::toneAmplitude (out, rate, expectedHz);
    EXPECT_NEAR (fundamental, 1.0, 0.05);   // the lowpass takes up to a few percent

    double harmonicPower = 0.0;

    for (int h = 2; h <= 5 && h * expectedHz < rate / 2.0; ++h)
    {
        const auto a = measure::toneAmplitude (out, rate, h * expectedHz);
        harmonicPower += a * a;
    }

    EXPECT_LT (std::sqrt (harmonicPower) / fundamental, 1.0e-3) << "harmonic distortion above -60 dB";
}

TEST (WaveModOscillator, EveryKeyIsInTuneAtEveryRate)
{
    // The coupled-form generator steps by 2·sin (π·f / rate), which turns exactly 2π·f / rate a
    // step; stepped by 2π·f / rate instead, the top key ran 20 cents and more sharp.
    for (const auto rate : { 44100.0f, 48000.0f, 96000.0f })
    {
        for (const auto oversampled : { false, true })
        {
            Settings s;
            s.rate = rate;
            s.oversampled = oversampled;
            auto worstCents = 0.0;
            int worstNote = 0;

            for (int note = 21; note <= 108; ++note)
            {
                const auto hz = 440.0 * std::pow (2.0, (note - 69) / 12.0);
                const auto out = render (s, static_cast<float> (hz), static_cast<int> (rate / 5), 2000);
                const auto cents = 1200.0 * std::log2 (measure::risingCrossingFrequency (out, rate) / hz);

                if (std::abs (cents) > std::abs (worstCents))
                    worstCents = cents, worstNote = note;
            }

            EXPECT_LT (std::abs (worstCents), 0.5) << "note " << worstNote << " at " << rate << " Hz, oversampled " << oversampled;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (WaveModOscillator, PlainSine, ::testing::Values (
    SineCase { "A4At48k", 48000.0f, false, 440.0f },
    SineCase { "A2At44k1", 44100.0f, false, 110.0f },
    SineCase { "1kHzAt96k", 96000.0f, false, 1000.0f },
    SineCase { "3kHzAt48kOversampled", 48000.0f, true, 3000.0f },
    SineCase { "C4At16k", 16000.0f, false, 261.63f }),
    caseName<SineCase>);

//==============================================================================
// With mix 1 the output is the gate alone; its rising edges give the gate's rate.

struct GateRateCase
{
    const char* name;
    int mode;
    float pitch;
    float beat;
    float noteHz;
    double expectedHz;
};

void PrintTo (const GateRateCase& c, std::ostream* os) { *os << c.name; }

class GateRate : public ::testing::TestWithParam<GateRateCase> {};

TEST_P (GateRate, FollowsModeAndPitch)
{
    const auto c = GetParam();
    Settings s;
    s.mode = c.mode;
    s.pitch = c.pitch;
    s.beat = c.beat;
    s.width = c.mode == 1 ? 0.5f : 0.0f;   // a wide gate, so every period has one clear edge
    s.mix = 1.0f;

    const auto out = render (s, c.noteHz, 96000);
    EXPECT_NEAR (measure::risingCrossingFrequency (out, 48000.0), c.expectedHz, c.expectedHz * 1.0e-3);
}

std::vector<GateRateCase> gateRateCases()
{
    std::vector<GateRateCase> cases {
        // Mode 0: a fixed rate of 10 × 1600^pitch Hz, whatever the note.
        { "FixedLowest", 0, 0.0f, 0.0f, 100.0f, 10.0 },
        { "FixedLowestOtherNote", 0, 0.0f, 0.0f, 1000.0f, 10.0 },
        { "FixedMiddle", 0, 0.5f, 0.0f, 220.0f, 400.0 },
        { "FixedBeating", 0, 0.5f, -0.005f, 220.0f, 400.0 * 0.995 },
        // Mode 1: ±1 octave around the note.
        { "SemitonesDown", 1, 0.0f, 0.0f, 100.0f, 50.0 },
        { "SemitonesFifthAndAHalf", 1, 0.75f, 0.0f, 100.0f, 100.0 * std::sqrt (2.0) },
        { "SemitonesUp", 1, 1.0f, 0.0f, 100.0f, 200.0 },
        // Mode 2 with beating: the clock runs at (1 + beat) × ratio × note.
        { "RatioBeating", 2, 1.0f, 0.005f, 60.0f, 7.0 * 1.005 * 60.0 },
    };

    // Mode 2: the knob's snapped values k/11 pick entry k of the ratio table.
    for (size_t k = 0; k < modulatorRatios.size(); ++k)
    {
        static const char* names[] = { "Ratio0", "Ratio1", "Ratio2", "Ratio3", "Ratio4", "Ratio5",
                                       "Ratio6", "Ratio7", "Ratio8", "Ratio9", "Ratio10", "Ratio11" };
        cases.push_back ({ names[k], 2, static_cast<float> (k) / 11.0f, 0.0f, 60.0f, modulatorRatios[k].ratio * 60.0 });
    }

    return cases;
}

INSTANTIATE_TEST_SUITE_P (WaveModOscillator, GateRate, ::testing::ValuesIn (gateRateCases()),
                          caseName<GateRateCase>);

//==============================================================================
// Share of each period for which the gate is open (output above 0 with mix 1).

struct DutyCase
{
    const char* name;
    int mode;
    float width;
    double expectedDuty;
};

void PrintTo (const DutyCase& c, std::ostream* os) { *os << c.name; }

class GateDuty : public ::testing::TestWithParam<DutyCase> {};

TEST_P (GateDuty, FollowsWidth)
{
    const auto c = GetParam();
    Settings s;
    s.mode = c.mode;
    s.pitch = c.mode == 0 ? 0.0f : 0.5f;   // 10 Hz in mode 0, the note's own rate otherwise
    s.width = c.width;
    s.mix = 1.0f;

    const auto out = render (s, 60.0f, 96000);
    EXPECT_NEAR (measure::fractionAbove (out, 0.0f), c.expectedDuty, 0.005);
}

INSTANTIATE_TEST_SUITE_P (WaveModOscillator, GateDuty, ::testing::Values (
    // Pulse modes: width 0 gives a square; full width narrows it to 2.5 % (mode 0) or 4.5 % (mode 2).
    DutyCase { "FixedWidth0", 0, 0.0f, 0.5 },
    DutyCase { "FixedWidthHalf", 0, 0.5f, (0.05 + 0.95 * 0.5) / 2.0 },
    DutyCase { "FixedWidth1", 0, 1.0f, 0.025 },
    DutyCase { "RatioWidth0", 2, 0.0f, 0.5 },
    DutyCase { "RatioWidth1", 2, 1.0f, 0.045 },
    // Mode 1: open while the modulator sine is above a threshold running from −1 to 0.9.
    DutyCase { "SemitonesWidth0", 1, 0.0f, 1.0 },
    DutyCase { "SemitonesWidthHalf", 1, 0.5f, 0.5 + std::asin (0.05) / M_PI },
    DutyCase { "SemitonesWidth1", 1, 1.0f, 0.5 - std::asin (0.9) / M_PI }),
    caseName<DutyCase>);

//==============================================================================

TEST (WaveModOscillator, HeldSignalFreezesWhileTheGateIsClosed)
{
    // Mode 0 at 10 Hz and full width opens the gate for 2.5 % of each period; with mix 0 the
    // output is the carrier sampled then and held, so once the lowpass settles after each step
    // the output stands still. A 63 Hz note lands each opening at another carrier phase.
    Settings s;
    s.mode = 0;
    s.pitch = 0.0f;
    s.width = 1.0f;
    const auto out = render (s, 63.0f, 48000);

    size_t still = 0;

    for (size_t i = 1; i < out.size(); ++i)
        if (std::abs (out[i] - out[i - 1]) < 1.0e-6f)
            ++still;

    EXPECT_GT (static_cast<double> (still) / static_cast<double> (out.size()), 0.9);
    EXPECT_GT (measure::rms (out), 0.3) << "the held levels still follow the carrier";
}

TEST (WaveModOscillator, PulseGateBlendsInTheModulatorAsWidthNarrows)
{
    // In the pulse modes the open gate is sin (kw·π/2) + sin ((1 − kw)·π/2) × modulator, with
    // kw = 0.6 + 0.4·sqrt (width). At ratio 1 the gate opens with the modulator's rising half,
    // so its peak is where the modulator peaks.
    for (auto width : { 0.0f, 0.25f, 1.0f })
    {
        SCOPED_TRACE (width);
        Settings s;
        s.mode = 2;
        s.width = width;
        s.mix = 1.0f;
        const auto out = render (s, 60.0f, 48000);

        const auto kw = 0.6 + 0.4 * std::sqrt (static_cast<double> (width));
        const auto peak = std::sin (kw * M_PI / 2.0) + std::sin ((1.0 - kw) * M_PI / 2.0);
        EXPECT_NEAR (*std::max_element (out.begin(), out.end()), peak, 0.002);
        EXPECT_NEAR (*std::min_element (out.begin(), out.end()), -peak, 0.002);
    }
}

TEST (WaveModOscillator, PulseGateTakesAWidthSetWhileFollowingTheNote)
{
    // The pulse gate's levels are worked out lazily while the note is followed: a width set
    // then must still shape the gate once a pulse mode takes over.
    for (auto mode : { 0, 2 })
    {
        SCOPED_TRACE (mode);
        Settings direct;
        direct.mode = mode;
        direct.pitch = 0.6f;
        direct.width = 0.81f;
        direct.mix = 1.0f;
        const auto expected = render (direct, 110.0f, 4800);

        auto followed = direct;
        followed.mode = 1;
        followed.width = 0.0f;
        WaveModOscillator osc;
        apply (osc, followed);
        osc.setWidth (direct.width);
        osc.setTrackingMode (mode);
        osc.restart();
        const auto actual = render (osc, 110.0f, 4800);

        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_NEAR (actual[i], expected[i], 1.0e-6f) << "sample " << i;
    }
}

TEST (WaveModOscillator, MixIsAnEqualPowerCrossfade)
{
    // Mode 1 at width 0 keeps the gate at +1, so the gate shows as a level and the held signal
    // as the sine: level sin (mix·π/2), sine amplitude cos (mix·π/2). (Once a cycle the
    // coupled-form modulator dips a hair below −1 and closes the gate for one sample; at 50 Hz
    // that moves either measure by well under 0.01.)
    for (auto mix : { 0.0f, 0.25f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (mix);
        Settings s;
        s.mix = mix;
        const auto out = render (s, 50.0f, 48000, 2000);
        const auto angle = static_cast<double> (mix) * M_PI / 2.0;

        EXPECT_NEAR (measure::mean (out), std::sin (angle), 0.01);
        EXPECT_NEAR (measure::toneAmplitude (out, 48000.0, 50.0), std::cos (angle), 0.01);
    }
}

TEST (WaveModOscillator, NoiseLiftsTheLevelByThreeQuartersOfItsAmountOnAverage)
{
    // Each sample: v·(1 + n) + n with n uniform in level × 0.5 .. 1, so a zero-mean v gains a
    // mean of 0.75 × level, and consecutive samples differ from a clean render.
    Settings s;
    s.noiseOn = true;
    s.noiseLevel = 0.2f;
    const auto noisy = render (s, 100.0f, 96000, 2000);
    EXPECT_NEAR (measure::mean (noisy), 0.75 * 0.2, 0.005);

    s.noiseOn = false;
    const auto clean = render (s, 100.0f, 96000, 2000);
    EXPECT_NEAR (measure::mean (clean), 0.0, 0.002);

    double largestDifference = 0.0;

    for (size_t i = 0; i < clean.size(); ++i)
        largestDifference = std::max (largestDifference, static_cast<double> (std::abs (noisy[i] - clean[i])));

    EXPECT_GT (largestDifference, 0.1);
}

TEST (WaveModOscillator, NoiseSwitchTiesTheFixedModeModulatorToTheNote)
{
    // In mode 0 the pulse clock stays at its fixed rate, but with the Noise switch on the
    // modulator sine runs at that rate times the note. Level 0 keeps the render deterministic.
    // At width 0 the open and closed gate carry sin (0.2·π) of the modulator.
    Settings s;
    s.mode = 0;
    s.pitch = 0.0f;   // 10 Hz
    s.mix = 1.0f;
    s.noiseOn = true;
    const auto modulatorHz = 1000.0;
    const auto withSwitch = render (s, 100.0f, 48000, 2000);
    EXPECT_NEAR (measure::toneAmplitude (withSwitch, 48000.0, modulatorHz), std::sin (0.2 * M_PI), 0.01);
    EXPECT_NEAR (measure::risingCrossingFrequency (withSwitch, 48000.0), 10.0, 0.01);

    s.noiseOn = false;
    EXPECT_LT (measure::toneAmplitude (render (s, 100.0f, 48000, 2000), 48000.0, modulatorHz), 0.01);
}

TEST (WaveModOscillator, FrequenciesAboveAQuarterOfTheRateAreHeldThere)
{
    Settings s;
    const auto capped = render (s, 13000.0f, 24000, 100);
    EXPECT_EQ (capped, render (s, 20000.0f, 24000, 100));
    EXPECT_NE (render (s, 11000.0f, 24000, 100), render (s, 11500.0f, 24000, 100));

    // Held at 12 kHz at 48 kHz. (The coupled-form sine there peaks at sqrt 2, so the
    // modulator's troughs close the gate and the output is no longer a clean sine, but its
    // fundamental is there.)
    const auto atExpected = measure::toneAmplitude (capped, 48000.0, 12000.0);
    EXPECT_GT (atExpected, 0.3);

    for (auto otherHz : { 11000.0, 13000.0, 13800.0 })
        EXPECT_LT (measure::toneAmplitude (capped, 48000.0, otherHz), 0.1 * atExpected) << otherHz;

    // The filter downstream still hears the frequency asked for.
    WaveModOscillator osc;
    apply (osc, s);
    osc.setFrequency (20000.0f);
    EXPECT_FLOAT_EQ (osc.getFrequency(), 20000.0f);
}

TEST (WaveModOscillator, HostRatesBelow16kHzRunAt16kHz)
{
    Settings reference;
    reference.rate = 16000.0f;
    const auto expected = render (reference, 440.0f, 4000);

    for (auto rate : { 8000.0f, 15999.0f, 0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        SCOPED_TRACE (rate);
        WaveModOscillator osc;
        Settings s = reference;
        s.rate = rate;
        apply (osc, s);
        EXPECT_EQ (osc.getBaseRate(), 16000.0f);
        EXPECT_EQ (render (osc, 440.0f, 4000), expected);
    }
}

TEST (WaveModOscillator, OversamplingMovesTheLowpassCorner)
{
    // Switching mix from 0 to 1 on a 1 Hz note steps the signal from about 0 to the open gate's
    // +1. Two one-poles y += (1 − g)(x − y) leave an error of g^n (1 + n (1 − g)) after n steps,
    // with g = exp (−2π·corner / run rate): 14 kHz at the host rate, 19 kHz at four times it,
    // where each output sample is every fourth step.
    const auto stepError = [] (double corner, double runRate, int steps)
    {
        const auto g = std::exp (-2.0 * M_PI * corner / runRate);
        return std::pow (g, steps) * (1.0 + steps * (1.0 - g));
    };

    const auto measureStep = [] (WaveModOscillator& osc)
    {
        osc.restart();
        osc.setMix (0.0f);
        render (osc, 1.0f, 20);
        osc.setMix (1.0f);
        return render (osc, 1.0f, 3);
    };

    Settings s;
    WaveModOscillator osc;
    apply (osc, s);
    EXPECT_FALSE (osc.isOversampled());
    EXPECT_EQ (osc.getRunRate(), 48000.0f);

    auto out = measureStep (osc);

    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR (1.0f - out[static_cast<size_t> (i)], stepError (14000.0, 48000.0, i + 1), 0.003) << i;

    osc.setOversampled (true);
    EXPECT_TRUE (osc.isOversampled());
    EXPECT_EQ (osc.getBaseRate(), 48000.0f);
    EXPECT_EQ (osc.getRunRate(), 192000.0f);
    out = measureStep (osc);

    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR (1.0f - out[static_cast<size_t> (i)], stepError (19000.0, 192000.0, 4 * i + 1), 0.003) << i;

    osc.setOversampled (false);
    out = measureStep (osc);
    EXPECT_NEAR (1.0f - out[0], stepError (14000.0, 48000.0, 1), 0.003);
}

//==============================================================================

struct SweepCase
{
    const char* name;
    float sweepTime;   // the Time knob, 0..1
    float startSemitones;
    float endSemitones;
};

void PrintTo (const SweepCase& c, std::ostream* os) { *os << c.name; }

class Sweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P (Sweep, GlidesFromStartToEndInTheSweepTime)
{
    const auto c = GetParam();
    const auto baseRate = 48000.0f;
    const auto noteHz = 200.0f;
    const auto lengthSamples = c.sweepTime * c.sweepTime * c.sweepTime * baseRate * 6.3f + 512.0f;

    WaveModOscillator osc;
    osc.setSampleRate (baseRate);
    osc.setSweep (c.startSemitones, c.endSemitones);
    osc.setSweepIncrement (1.0f / lengthSamples);
    osc.restart();

    const auto hzAt = [noteHz] (double semitones) { return noteHz * std::pow (2.0, semitones / 12.0); };
    const auto endHz = hzAt (c.endSemitones);
    const auto total = static_cast<int> (lengthSamples) + 1000;
    int arrivedAt = -1;

    for (int i = 0; i < total; ++i)
    {
        osc.setFrequency (noteHz);
        const auto hz = static_cast<double> (osc.getFrequency());

        if (i == 0)
        {
            EXPECT_NEAR (hz, hzAt (c.startSemitones), hzAt (c.startSemitones) * 0.01);
        }

        if (i == static_cast<int> (lengthSamples / 2.0f))
        {
            const auto midHz = hzAt ((c.startSemitones + c.endSemitones) / 2.0);
            EXPECT_NEAR (hz, midHz, midHz * 0.005);
        }

        if (arrivedAt < 0 && std::abs (hz - endHz) < endHz * 1.0e-4)
            arrivedAt = i;
    }

    // Arrival within a few samples of the sweep length (the position sums float steps), and
    // the end pitch holds afterwards.
    EXPECT_NEAR (arrivedAt, lengthSamples, lengthSamples * 5.0e-3f + 2.0f);
    EXPECT_NEAR (osc.getFrequency(), endHz, endHz * 1.0e-5);
}

INSTANTIATE_TEST_SUITE_P (WaveModOscillator, Sweep, ::testing::Values (
    SweepCase { "Time0Is512Samples", 0.0f, -12.0f, 7.0f },
    SweepCase { "HalfTimeDownwards", 0.5f, 24.0f, -36.0f },
    SweepCase { "FullRange", 0.3f, -36.0f, 36.0f }),
    caseName<SweepCase>);

TEST (WaveModOscillator, NoSweepWhenStartAndEndAreZero)
{
    WaveModOscillator osc;
    osc.setSweep (0.0f, 0.0f);
    osc.setSweepIncrement (1.0f / 512.0f);
    const auto bend = std::pow (2.0f, 2.0f / 12.0f);
    osc.setBendFactor (bend);
    osc.restart();

    for (int i = 0; i < 1000; ++i)
    {
        osc.setFrequency (330.0f);
        ASSERT_EQ (osc.getFrequency(), 330.0f * bend) << "sample " << i;
        osc.tick();
    }
}

TEST (WaveModOscillator, NoteFrequenciesBelow1HzPlay1Hz)
{
    WaveModOscillator osc;

    for (auto hz : { 0.0f, 0.5f, -100.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        osc.setFrequency (hz);
        EXPECT_EQ (osc.getFrequency(), 1.0f) << hz;
    }
}

//==============================================================================

TEST (WaveModOscillator, WidthSmootherHasA20HzCorner)
{
    WaveModOscillator osc;
    osc.setSampleRate (48000.0f);
    osc.setTrackingMode (1);

    for (int i = 0; i < 48000; ++i)
        osc.updatePitchAndWidth (0.5f, 0.0f);

    EXPECT_EQ (osc.getWidth(), 0.0f);

    // A step to 1 reaches 1 − 1/e after one time constant, 1 / (2π·20 Hz).
    const auto timeConstant = 48000.0 / (2.0 * M_PI * 20.0);
    int samples = 0;

    while (osc.getWidth() < 1.0f - std::exp (-1.0f) && samples < 48000)
    {
        osc.updatePitchAndWidth (0.75f, 1.0f);
        ++samples;
    }

    EXPECT_NEAR (samples, timeConstant, 1.5);

    // The gate threshold follows the smoothed width, the ratio the pitch given.
    EXPECT_NEAR (osc.getWidthTerm(), osc.getWidth() * 1.9f - 1.0f, 1.0e-6f);
    EXPECT_NEAR (osc.getRatio(), std::sqrt (2.0f), 1.0e-6f);

    // A target that is not a number counts as 0 rather than poisoning the smoother.
    for (int i = 0; i < 48000; ++i)
        osc.updatePitchAndWidth (0.5f, std::numeric_limits<float>::quiet_NaN());

    EXPECT_EQ (osc.getWidth(), 0.0f);
}

TEST (WaveModOscillator, RestartBeginsEveryNoteAlike)
{
    Settings s;
    s.mode = 2;
    s.pitch = 0.7f;
    s.width = 0.3f;
    s.mix = 0.4f;

    const auto prepare = [&s] (WaveModOscillator& osc)
    {
        apply (osc, s);
        osc.setSweep (-12.0f, 0.0f);
        osc.setSweepIncrement (1.0f / 512.0f);
        osc.restart();
    };

    WaveModOscillator fresh;
    prepare (fresh);
    const auto expected = render (fresh, 150.0f, 2000);

    WaveModOscillator used;
    prepare (used);
    render (used, 173.0f, 3333);
    used.restart();
    const auto actual = render (used, 150.0f, 2000);

    // Only the lowpass remembers the earlier note, and it forgets within a few samples.
    for (size_t i = 40; i < expected.size(); ++i)
        ASSERT_NEAR (actual[i], expected[i], 1.0e-6f) << "sample " << i;
}

TEST (WaveModOscillator, StaysFiniteOnOutOfRangeSettings)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    const std::vector<std::pair<const char*, std::function<void (WaveModOscillator&)>>> cases {
        { "clock stopped by beat -1", [] (auto& o) { o.setTrackingMode (2); o.setBeat (-1.0f); } },
        { "clock reversed by beat -2", [] (auto& o) { o.setTrackingMode (0); o.setBeat (-2.0f); o.setWidth (0.5f); } },
        { "mode out of range", [] (auto& o) { o.setTrackingMode (7); o.setWidth (0.5f); } },
        { "negative mode", [] (auto& o) { o.setTrackingMode (-3); } },
        { "pitch not a number", [nan] (auto& o) { o.setTrackingMode (2); o.setPitch (nan); } },
        { "pitch below range", [] (auto& o) { o.setTrackingMode (2); o.setPitch (-0.5f); } },
        { "width and mix not numbers", [nan] (auto& o) { o.setWidth (nan); o.setMix (nan); } },
        { "pulse far above the rate", [] (auto& o) { o.setTrackingMode (2); o.setPitch (1.0f); o.setSweep (36.0f, 36.0f); } },
    };

    for (const auto& [name, setUp] : cases)
    {
        SCOPED_TRACE (name);
        WaveModOscillator osc;
        osc.setSampleRate (48000.0f);
        osc.setMix (0.5f);
        setUp (osc);
        osc.restart();

        for (auto noteHz : { 0.0f, 440.0f, 5000.0f, nan })
        {
            for (auto value : render (osc, noteHz, 5000))
            {
                ASSERT_TRUE (std::isfinite (value)) << noteHz;
                ASSERT_LT (std::abs (value), 4.0f) << noteHz;
            }
        }
    }
}

//==============================================================================

TEST (QuadratureSine, ResetAfterNextStepReturnsThatStepThenStartsOver)
{
    QuadratureSine sine;
    sine.setRate (48000.0);
    sine.setFrequency (1000.0);
    const auto increment = sine.getIncrement();

    for (int i = 0; i < 10; ++i)
        sine.step();

    auto copy = sine;
    sine.resetAfterNextStep();
    EXPECT_EQ (sine.step(), copy.step());

    // From cos 1, sin 0 the first step gives sin = increment.
    EXPECT_DOUBLE_EQ (sine.step(), increment);
    EXPECT_NE (copy.step(), increment);
}

namespace
{
/** The generator stepped as the oscillator does: once per output sample its amplitude is kept,
    then `steps` steps at the frequency `hzOf` gives for that sample. Returns the largest |sine|. */
template <typename FrequencyOf>
double largestSineUnder (FrequencyOf hzOf, double rate, int steps, int samples, bool keepAmplitude)
{
    QuadratureSine sine;
    sine.setRate (rate);
    double largest = 0.0;

    for (int i = 0; i < samples; ++i)
    {
        sine.setFrequency (hzOf (i, sine));

        if (keepAmplitude)
            sine.keepUnitAmplitude();

        for (int k = 0; k < steps; ++k)
            largest = std::max (largest, std::abs (sine.step()));
    }

    return largest;
}
} // namespace

TEST (QuadratureSine, KeepsItsLevelUnderAnyChangeOfFrequency)
{
    // Changes that pump the recurrence: a frequency that jumps in step with the wave, the
    // flicker of a setting pushed once a block over a modulated one, random jumps over the whole
    // range. The level a frequency gives is 1 / sqrt (1 - increment^2 / 4), at most sqrt 2.
    struct Case
    {
        const char* name;
        std::function<double (int, const QuadratureSine&)> hzOf;
        int steps;
    };

    juce::Random random (7);
    const Case cases[] = {
        { "jumps in step with the wave", [] (int, const QuadratureSine& s) { return s.getSine() * s.getCosine() > 0.0 ? 7000.0 : 11000.0; }, 1 },
        { "block-rate flicker, 16 samples", [] (int i, const QuadratureSine&) { return i % 16 == 0 ? 8800.0 : 9400.0; }, 1 },
        { "block-rate flicker, oversampled", [] (int i, const QuadratureSine&) { return i % 32 == 0 ? 8800.0 : 9400.0; }, 4 },
        { "random jumps", [&random] (int, const QuadratureSine&) { return 12000.0 * random.nextDouble(); }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_LE (largestSineUnder (c.hzOf, 48000.0 * c.steps, c.steps, 200000, true), std::sqrt (2.0) + 1.0e-6);
    }

    // Without it a change in step with the wave, or at random, makes it grow: the check above
    // has something to catch.
    for (const auto* c : { &cases[0], &cases[3] })
        EXPECT_GT (largestSineUnder (c->hzOf, 48000.0, 1, 200000, false), 2.0) << c->name;
}

TEST (QuadratureSine, AHeldFrequencyKeepsItsNumbers)
{
    // Scaling only where the level strayed: a held note steps exactly as the bare recurrence.
    QuadratureSine kept, bare;

    for (auto* sine : { &kept, &bare })
    {
        sine->setRate (192000.0);
        sine->setFrequency (1234.5);
    }

    for (int i = 0; i < 480000; ++i)
    {
        kept.keepUnitAmplitude();
        ASSERT_EQ (kept.step(), bare.step()) << i;
    }
}
