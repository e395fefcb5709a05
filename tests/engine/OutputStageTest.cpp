/*
 * Tests the output stage, which sums stereo to mono and passes it through a tone low-pass and a
 * presence dip. An optional notch and a gliding high-pass follow, then make-up and main gain, and
 * the result goes to both channels. referenceStage rebuilds this chain from framework filters and
 * redesigns the gliding filters every second sample; the first test holds the stage to it within
 * 1e-5. The other tests time the glides, show that the first block after prepare jumps to its
 * settings, and check the gain curves, the limiter, stability at 22.05 kHz, the level follower and
 * the processor's own output path.
 */
#include "engine/LevelFollower.h"
#include "engine/OutputStage.h"
#include "support/ProcessorHarness.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;

// rightSign -1 inverts the right channel, so the mono sum cancels.
juce::AudioBuffer<float> sine (double hz, int numSamples, float level = 0.5f, float rightSign = 1.0f)
{
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = level * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * hz * i / rate));
        buffer.setSample (0, i, x);
        buffer.setSample (1, i, rightSign * x);
    }

    return buffer;
}

// Each block is a view into buffer's own channel memory, so processing writes back in place; the
// last block may be shorter.
void processInBlocks (OutputStage& stage, juce::AudioBuffer<float>& buffer, const OutputStage::Settings& settings, int blockSize = 512)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const auto length = std::min (blockSize, buffer.getNumSamples() - start);
        // This constructor refers to the existing channel data from start on rather than copying
        // it.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, length);
        stage.process (block, settings, rate);
    }
}

// The stage as first described: a new reference-counted design object every second sample.
// Ours assigns the coefficients in place; both must sound the same. The gains glide from 1 over
// 20 ms, as the framework's linear smoother moves.
juce::AudioBuffer<float> referenceStage (juce::AudioBuffer<float> buffer, const OutputStage::Settings& settings)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    juce::dsp::IIR::Filter<float> tone (Coefficients::makeLowPass (rate, 12000.0f, 1.0f / std::sqrt (2.0f)));
    juce::dsp::IIR::Filter<float> dip (Coefficients::makePeakFilter (rate, 2000.0f, 0.1f, 0.5f));
    juce::dsp::IIR::Filter<float> notch, highPass;
    // Multiplicative smoothers glide geometrically from 109 Hz and 40 Hz.
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> notchHz { 109.0f }, highPassHz { 40.0f };
    // 0.05 s gives 2400 steps. They advance only on even samples, so a full glide takes 4800
    // samples, or 100 ms.
    notchHz.reset (static_cast<int> (0.05 * rate));
    highPassHz.reset (static_cast<int> (0.05 * rate));
    notchHz.setTargetValue (settings.notchFrequency);
    highPassHz.setTargetValue (settings.highPassFrequency);
    juce::SmoothedValue<float> makeUp { 1.0f }, mainGain { 1.0f };

    // reset (rate, 0.02) gives 960 steps, and the gains advance every sample.
    for (auto* gain : { &makeUp, &mainGain })
        gain->reset (rate, 0.02);

    makeUp.setTargetValue (OutputStage::makeUpGain (settings.highPassPosition));
    mainGain.setTargetValue (OutputStage::mainGain (settings.mainGainDecibels));

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // Filters are redesigned on even samples only and keep their coefficients on odd ones.
        if (i % 2 == 0)
        {
            notch.coefficients = Coefficients::makeNotch (rate, notchHz.getNextValue(), 0.9f);
            highPass.coefficients = Coefficients::makeHighPass (rate, highPassHz.getNextValue(), 0.1f);
        }

        // The half sum makes opposite channels cancel to exactly zero.
        auto x = 0.5f * (buffer.getSample (0, i) + buffer.getSample (1, i));
        x = dip.processSample (tone.processSample (x));

        if (settings.notchOn)
            x = notch.processSample (x);

        // Both gains scale the high-passed signal; the limiter is not part of this chain.
        x = highPass.processSample (x) * makeUp.getNextValue() * mainGain.getNextValue();
        buffer.setSample (0, i, x);
        buffer.setSample (1, i, x);
    }

    return buffer;
}
} // namespace

TEST (OutputStage, MatchesTheFrameworkDesignsWhileGliding)
{
    OutputStage::Settings settings;
    settings.notchOn = true;
    settings.notchFrequency = 800.0f;    // both glide from the defaults the stage started at
    settings.highPassFrequency = 300.0f;
    settings.highPassPosition = 0.4f;
    settings.mainGainDecibels = -6.0f;

    auto buffer = sine (220.0, 12000);
    // Adds a 3.1 kHz tone to the left channel only, so the mono sum differs from either channel.
    buffer.addFrom (0, 0, sine (3100.0, 12000, 0.3f), 0, 0, 12000);
    const auto expected = referenceStage (buffer, settings);

    OutputStage stage;
    stage.prepare (rate);
    juce::AudioBuffer<float> silence (2, 64); // leaves the filters' state at zero
    silence.clear();
    // Because the first block after prepare jumps straight to its settings, a block with default
    // settings comes first. The real settings then glide from 109 Hz and 40 Hz, as in the
    // reference.
    stage.process (silence, {}, rate);
    processInBlocks (stage, buffer, settings, 512); // even blocks keep the design rhythm; the later ones reuse the settled designs

    for (int i = 0; i < 12000; ++i)
    {
        ASSERT_NEAR (buffer.getSample (0, i), expected.getSample (0, i), 1e-5f) << "sample " << i;
        // Both outputs carry the same mono signal.
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));
    }
}

TEST (OutputStage, OppositeChannelsCancel)
{
    OutputStage stage;
    stage.prepare (rate);
    auto buffer = sine (440.0, 4800, 0.8f, -1.0f);
    processInBlocks (stage, buffer, {});

    // Exact zero: the inverted right channel cancels the left in the sum, and every later stage
    // keeps zero at zero.
    EXPECT_EQ (buffer.getMagnitude (0, 0, 4800), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 4800), 0.0f);
}

TEST (OutputStage, NotchOffSkipsTheFilterButItsFrequencyStillGlides)
{
    // RMS of the second half, samples 24000 to 47999, which lies well past any glide.
    const auto tail = [] (const juce::AudioBuffer<float>& b) { return measure::rms (measure::samples (b, 0, 24000, 24000)); };

    OutputStage::Settings settings;
    settings.notchFrequency = 1000.0f;

    OutputStage off, on;
    off.prepare (rate);
    on.prepare (rate);
    auto passed = sine (1000.0, 48000);
    auto notched = sine (1000.0, 48000);
    processInBlocks (off, passed, settings);
    settings.notchOn = true;
    processInBlocks (on, notched, settings);

    EXPECT_GT (tail (passed), 0.1); // the presence dip halves it
    // At 1000 Hz the notch must cut the tail to under 5% of the unnotched level.
    EXPECT_LT (tail (notched), 0.05 * tail (passed));
    // The disabled notch still tracked its target frequency.
    EXPECT_FLOAT_EQ (off.getNotchFrequency(), 1000.0f); // glided with the notch switched off
}

TEST (OutputStage, HighPassGlidesOverTwiceTheSmootherLength)
{
    OutputStage stage;
    stage.prepare (rate);
    OutputStage::Settings settings; // the default 40 Hz
    juce::AudioBuffer<float> silence (2, 2400); // 50 ms: halfway, as the designs advance every second sample
    silence.clear();
    stage.process (silence, settings, rate);
    // The first block after prepare starts at its own frequency, so it is 40 Hz at once.
    EXPECT_FLOAT_EQ (stage.getHighPassFrequency(), 40.0f);

    settings.highPassFrequency = 2500.0f;
    // Starting from 40 Hz, this block covers half of the 2400 smoother steps.
    stage.process (silence, settings, rate);
    EXPECT_GT (stage.getHighPassFrequency(), 250.0f);
    // Geometric midpoint: sqrt (40 × 2500) ≈ 316 Hz.
    EXPECT_LT (stage.getHighPassFrequency(), 400.0f); // geometric midpoint of 40 and 2500 is 316 Hz

    juce::AudioBuffer<float> more (2, 2402);
    more.clear();
    // 2402 more samples give at least the remaining 1200 design steps, so the glide reaches 2500
    // Hz.
    stage.process (more, settings, rate);
    EXPECT_FLOAT_EQ (stage.getHighPassFrequency(), 2500.0f);
}

// After prepare there is nothing to glide from: the first block starts at its own frequencies,
// so a stage that has just been made sounds like one that had run with the same settings.
TEST (OutputStage, FirstBlockAfterPrepareStartsAtItsOwnFrequencies)
{
    OutputStage::Settings settings;
    settings.notchOn = true;
    settings.notchFrequency = 900.0f;
    settings.highPassFrequency = 2500.0f;
    settings.highPassPosition = 1.0f;

    OutputStage fresh, used;
    auto history = sine (300.0, 9600);
    // used runs with the settings first; preparing it again must erase that history.
    used.prepare (rate);
    processInBlocks (used, history, settings);

    fresh.prepare (rate);
    used.prepare (rate);
    auto fromFresh = sine (150.0, 4800);
    auto fromUsed = sine (150.0, 4800);
    processInBlocks (fresh, fromFresh, settings);
    processInBlocks (used, fromUsed, settings);

    EXPECT_FLOAT_EQ (fresh.getHighPassFrequency(), 2500.0f);
    EXPECT_FLOAT_EQ (fresh.getNotchFrequency(), 900.0f);

    for (int i = 0; i < 4800; ++i)
        ASSERT_EQ (fromFresh.getSample (0, i), fromUsed.getSample (0, i)) << "sample " << i;

    // a change after the first block still glides
    settings.highPassFrequency = 40.0f;
    juce::AudioBuffer<float> silence (2, 480);
    silence.clear();
    fresh.process (silence, settings, rate);
    // 480 samples are 10 ms, far short of a full glide, so the frequency is still above 1000 Hz
    // rather than jumping to 40.
    EXPECT_GT (fresh.getHighPassFrequency(), 1000.0f);
}

TEST (OutputStage, GainsAndLimiter)
{
    // The high-pass position maps 0 to 1 and 1 to 9. Main gain is 10^(dB/20), so -24 dB gives
    // 10^-1.2, and -100 dB is expected to give exactly 0.
    EXPECT_EQ (OutputStage::makeUpGain (0.0f), 1.0f);
    EXPECT_EQ (OutputStage::makeUpGain (1.0f), 9.0f);
    EXPECT_EQ (OutputStage::mainGain (0.0f), 1.0f);
    EXPECT_NEAR (OutputStage::mainGain (-24.0f), std::pow (10.0, -1.2), 1e-7);
    EXPECT_EQ (OutputStage::mainGain (-100.0f), 0.0f);

    juce::AudioBuffer<float> buffer (2, 6);
    // The limiter clamps each sample to [-1, 1], even 1e9. Values already in range pass unchanged,
    // and the negated right channel clamps in mirror image.
    const float in[] = { 1.5f, -3.0f, 0.25f, -1.0f, 1.0e9f, 1.2f };
    const float out[] = { 1.0f, -1.0f, 0.25f, -1.0f, 1.0f, 1.0f };

    for (int i = 0; i < 6; ++i)
        buffer.setSample (0, i, in[i]), buffer.setSample (1, i, -in[i]);

    OutputStage::limit (buffer);

    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (buffer.getSample (0, i), out[i]);
        EXPECT_EQ (buffer.getSample (1, i), -out[i]);
    }
}

TEST (OutputStage, StaysStableAtLowSampleRates)
{
    // 12 kHz is above Nyquist at 22.05 kHz; the tone filter must not blow up there.
    OutputStage stage;
    stage.prepare (22050.0);
    juce::AudioBuffer<float> buffer (2, 22050);

    // A period-7 wave with three samples at +0.9 and four at -0.9, which is rich in high partials.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, (i % 7) < 3 ? 0.9f : -0.9f), buffer.setSample (1, i, buffer.getSample (0, i));

    stage.process (buffer, {}, 22050.0);
    EXPECT_TRUE (measure::allFinite (buffer));
    // In the second half, after any start-up transient, the peak stays below 4.
    EXPECT_LT (buffer.getMagnitude (0, 11025, 11025), 4.0f);
}

TEST (LevelFollower, AttacksAtOnceAndReleasesOverSixHundredMilliseconds)
{
    LevelFollower follower;
    follower.prepare (rate);

    juce::AudioBuffer<float> block (2, 480);
    block.clear();
    // A single 0.5 sample on both channels at the very end; an instant attack must report 0.5.
    block.setSample (0, 479, 0.5f);
    block.setSample (1, 479, 0.5f);
    EXPECT_FLOAT_EQ (follower.process (block), 0.5f);

    juce::AudioBuffer<float> silence (2, static_cast<int> (0.6 * rate));
    silence.clear();
    // Mean square falls by e^-2pi over 600 ms, so the level by e^-pi.
    EXPECT_NEAR (follower.process (silence), 0.5 * std::exp (-juce::MathConstants<double>::pi), 1e-4);
}

TEST (OutputStage, ProcessorAppliesMainGainAndLimitsEveryBlock)
{
    ProcessorHarness loud;
    loud.set (Param::volume2, 12.0f);
    loud.set (Param::hphertz, 2500.0f);
    juce::MidiBuffer notes;

    // Eight notes from 84 to 105 in steps of 3, all at sample 0 and at full velocity.
    for (int note = 84; note < 108; note += 3) // above the high-pass, so the gains meet the limiter
        notes.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);

    const auto audio = loud.render (notes, 48000);
    EXPECT_LE (measure::peak (audio), 1.0f);
    EXPECT_GT (measure::peak (audio), 0.5f);
    // The processor publishes a nonzero output level after playing.
    EXPECT_GT (loud.processor().outputLevel.load(), 0.0f);

    ProcessorHarness quiet;
    quiet.set (Param::hphertz, 20.0f);
    // 20 Hz is the start of hphertz's range, so its normalised value is 0.
    EXPECT_EQ (quiet.processor().parameterTree.getParameter ("hphertz")->getValue(), 0.0f);
}
