/*
 * Runs a buffer through a mono effect path. fromParameters snapshots the knobs once per block, and
 * processBlock hands them to updateControls before feeding 256-sample chunks to processChunk. Each
 * chunk is handled in two passes. The first pass runs the tone split, octave shifter and cross-fed
 * delays sample by sample, storing its values in per-chunk arrays, and the reverb then runs over
 * the whole chunk. The second pass balances delay against reverb and mixes the result with the dry
 * sum. prepare() must run before the first block at a new rate.
 */
#include "SpaceEffects.h"

#include "common/DspHelpers.h"
#include "common/TempoDivision.h"

#include <algorithm>
#include <cmath>

SpaceEffects::Settings SpaceEffects::Settings::fromParameters (const std::array<std::atomic<float>*, Param::count>& rawValue,
                                                               double bpm) noexcept
{
    const auto v = [&rawValue] (Param::Index i) { return rawValue[static_cast<size_t> (i)]->load (std::memory_order_relaxed); };

    Settings s;
    s.delay = v (Param::delay);
    s.regen = v (Param::regen);
    s.mod = v (Param::mod);
    s.shimmer = v (Param::shimmer);
    s.mix = v (Param::mix);
    s.sync = v (Param::fxsync) > 0.0f;
    s.bpm = bpm;
    return s;
}

SpaceEffects::SpaceEffects()
{
    // The reverb keeps the tuning of 44.1 kHz at every rate.
    reverb.setSampleRate (44100.0);

    prepare (44100.0);
}

void SpaceEffects::prepare (double newSampleRate)
{
    // A rate of zero or below falls back to 44100 Hz.
    const auto rate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    sampleRate = static_cast<float> (rate);

    lineA = ModDelayLine (rate);
    lineB = ModDelayLine (rate);

    lfoA = std::make_unique<LFO> (sampleRate);
    lfoB = std::make_unique<LFO> (sampleRate);
    lfoA->setWave (4);
    lfoB->setWave (4);
    lfoA->setRate (0.5f);
    lfoB->setRate (1.2f);
    seedRandom (0x5ace);

    // This is two pi over the rate; multiplied by a cutoff in Hz, it gives the one-pole step, e.g.
    // 233 Hz at 44100 Hz gives about 0.0332.
    toneCoefficient = 6.28319f / sampleRate;

    for (auto* control : { &wetMix, &modDepth, &feedback, &shimmer })
        control->reset (rate, 0.02);

    shifter.prepare (rate);

    // The delay in effect keeps its length in seconds across a change of rate.
    delaySamples.reset (static_cast<int> (std::floor (0.1 * rate)));
    delaySamples.setCurrentAndTargetValue (static_cast<double> (delaySeconds) * rate);

    // With a dry level of 0, the reverb's output holds only its wet sound, which the balance pass
    // mixes itself.
    juce::Reverb::Parameters room;
    room.roomSize = 0.05f;
    room.damping = 0.9f;
    room.wetLevel = 0.9f;
    room.dryLevel = 0.0f;
    room.width = 1.0f;
    room.freezeMode = 0.0f;
    reverb.setParameters (room);

    // Both sides share one 50 Hz high-pass design, which cuts the lowest content before it reaches
    // the reverb.
    const auto highPass = juce::dsp::IIR::Coefficients<float>::makeHighPass (rate, 50.0f, 0.5f);
    highPassA.setCoefficients (*highPass);
    highPassB.setCoefficients (*highPass);

    // clear() resets controlsStarted, so the next block starts its controls at their targets.
    clear();
}

void SpaceEffects::clear() noexcept
{
    toneState = 0.0f;
    outA = outB = 0.0f;
    lineA.clear();
    lineB.clear();
    shifter.clear();
    reverb.reset();
    highPassA.reset();
    highPassB.reset();
    controlsStarted = false;
}

void SpaceEffects::updateControls (const Settings& settings) noexcept
{
    // Mod 0 gives a depth of 0.001 and mod 1 gives 0.101; regen 1 gives a cross-feed gain of 0.9.
    const Controls target { settings.mix, 0.1f * settings.mod + 0.001f, 0.9f * settings.regen, settings.shimmer };

    if (controlsStarted)
    {
        wetMix.setTargetValue (target.wetMix);
        modDepth.setTargetValue (target.modDepth);
        feedback.setTargetValue (target.feedback);
        shimmer.setTargetValue (target.shimmer);
    }
    else
    {
        wetMix.setCurrentAndTargetValue (target.wetMix);
        modDepth.setCurrentAndTargetValue (target.modDepth);
        feedback.setCurrentAndTargetValue (target.feedback);
        shimmer.setCurrentAndTargetValue (target.shimmer);
        controlsStarted = true;
    }

    lfoA->setRate (0.5f * (1.0f + settings.mod));
    lfoB->setRate (1.2f * (1.0f + settings.mod));

    // The knob's own time (10 to 200 ms) takes over one block after sync is switched off.
    if (! synced)
    {
        // Delay 0.5 gives 0.105 s, a target of about 4630 samples at 44100 Hz.
        delaySeconds = 0.19f * settings.delay + 0.01f;
        delaySamples.setTargetValue (static_cast<double> (delaySeconds) * static_cast<double> (sampleRate));
    }


    if (settings.sync)
    {
        // floor(9 · delay) picks division 0 to 9, and 240 / bpm is four beats in seconds: at 120
        // BPM, a fraction of 0.25 gives 0.5 s.
        const auto fraction = tempoDivisionLength (std::floor (9.0f * settings.delay));
        const auto seconds = settings.bpm > 0.0 ? 240.0 / settings.bpm * fraction : 0.0;
        // A length that is zero or not finite leaves synced false, so the next block takes the
        // knob's time instead.
        synced = seconds > 0.0 && std::isfinite (seconds);

        if (synced)
        {
            delaySeconds = static_cast<float> (seconds);
            delaySamples.setTargetValue (seconds * static_cast<double> (sampleRate));
        }
    }
    else
    {
        synced = false;
    }
}

void SpaceEffects::processBlock (juce::AudioBuffer<float>& buffer, const Settings& settings) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    if (numChannels < 1)
        return;

    updateControls (settings);

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (numChannels > 1 ? 1 : 0);

    for (int start = 0; start < numSamples; start += chunkSize)
        processChunk (left + start, right + start, std::min (chunkSize, numSamples - start));
}

SpaceEffects::Controls SpaceEffects::nextControls() noexcept
{
    return { wetMix.getNextValue(), modDepth.getNextValue(), feedback.getNextValue(), shimmer.getNextValue() };
}

bool SpaceEffects::controlsGlide() const noexcept
{
    return wetMix.isSmoothing() || modDepth.isSmoothing() || feedback.isSmoothing() || shimmer.isSmoothing();
}

void SpaceEffects::processChunk (float* left, float* right, int numSamples) noexcept
{
    // Only a wet mix of exactly zero with nothing gliding takes this path; here the LFOs, delays
    // and reverb do not advance.
    if (! controlsGlide() && ! (wetMix.getCurrentValue() > 0.0f || wetMix.getCurrentValue() < 0.0f))
    {
        // Fully dry: the mono sum on both sides; the effect's state waits as it is.
        for (int i = 0; i < numSamples; ++i)
            left[i] = right[i] = 0.5f * (left[i] + right[i]);

        return;
    }

    // The shimmer's tone split and balance only change while it glides.
    const auto glides = controlsGlide();
    // Without a glide, this first read stands for the whole chunk.
    auto controls = nextControls();
    auto lastShimmer = -1.0f;
    float toneGain = 0.0f, shimmerIn = 0.0f, highBandIn = 0.0f;
    const auto lineBStretch = 1.1001;   // keeps the two echoes from landing together

    for (int i = 0; i < numSamples; ++i)
    {
        if (glides && i > 0)
            controls = nextControls();

        if (controls.shimmer != lastShimmer)
        {
            lastShimmer = controls.shimmer;
            // The split frequency runs from 233 Hz at shimmer 0, through about 965 Hz at 0.5, to
            // 4000 Hz at 1. Over the same range, shimmerIn falls from 0.1 to -0.4 and highBandIn
            // falls from 0.9 to 0.4.
            toneGain = toneCoefficient * (233.0f * std::pow (4000.0f / 233.0f, controls.shimmer));
            shimmerIn = 0.1f - 0.5f * controls.shimmer;
            highBandIn = 0.9f - 0.5f * controls.shimmer;
        }

        const auto index = static_cast<size_t> (i);
        const auto m = 0.5f * (left[i] + right[i]);
        const auto a = lfoA->tick();
        const auto b = lfoB->tick();

        // Tone split: the low band feeds the shimmer, the high band the delays directly.
        const auto t = toneState + (m - toneState) * toneGain;
        toneState = flushDenormal (t);

        const auto shimmered = shifter.process (t);

        const auto d = delaySamples.getNextValue();
        // modDepth scales how far the LFO values stretch each length, and lineB moves in the
        // opposite direction to lineA.
        lineA.setDelay (static_cast<double> (1.0f + a * controls.modDepth) * d);
        lineB.setDelay (static_cast<double> (1.0f - b * controls.modDepth) * d * lineBStretch);

        const auto in = shimmerIn * shimmered + highBandIn * (m - t);

        // Line A takes B's output from the previous sample, while line B takes A's output from
        // this sample.
        outA = lineA.process (in + controls.feedback * outB);
        outB = lineB.process (in + controls.feedback * outA);
        outA = flushDenormal (outA);
        outB = flushDenormal (outB);

        monoChunk[index] = m;
        lowBandChunk[index] = t;
        delayChunkA[index] = outA;
        delayChunkB[index] = outB;
        reverbChunkL[index] = highPassA.process (outA);
        reverbChunkR[index] = highPassB.process (outB);
        wetChunk[index] = controls.wetMix;
        shimmerChunk[index] = controls.shimmer;
    }

    reverb.processStereo (reverbChunkL.data(), reverbChunkR.data(), numSamples);

    // Equal-power balance from the delays alone (shimmer 0) to the reverb alone (shimmer 1).
    const auto halfPi = juce::MathConstants<double>::halfPi;
    lastShimmer = -1.0f;
    float delayGain = 0.0f, reverbGain = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto index = static_cast<size_t> (i);

        if (shimmerChunk[index] != lastShimmer)
        {
            lastShimmer = shimmerChunk[index];
            // At shimmer 0.5, both gains are about 0.707, keeping the sum of their squares at 1.
            delayGain = static_cast<float> (std::sin (static_cast<double> (1.0f - lastShimmer) * halfPi));
            reverbGain = static_cast<float> (std::sin (static_cast<double> (lastShimmer) * halfPi));
        }

        const auto wet = wetChunk[index];
        const auto dryGain = 1.0f - wet;
        const auto m = monoChunk[index];
        const auto wetL = delayGain * delayChunkA[index] + reverbGain * reverbChunkL[index];
        const auto wetR = delayGain * delayChunkB[index] + reverbGain * reverbChunkR[index];
        // Wet 0.5 gives left = 0.5m + 0.5(wetL + 0.1m + 0.5t); wet 1 leaves wetL + 0.1m.
        const auto common = 0.1f * m + dryGain * lowBandChunk[index];

        left[i] = dryGain * m + wet * (wetL + common);
        right[i] = dryGain * m + wet * (wetR + common);
    }
}
