/*
 * Builds a reproducible sound from a seed and renders it as a six-note chord held from sample 0.
 * The left channel is measured for non-finite samples, runs at full scale, level growth between
 * the last two 2-second windows, and exact equality with the first render of the same sound. fault
 * reports the first of these problems in that order.
 */
#include "RandomSound.h"

#include "ProcessorHarness.h"

#include <cmath>

namespace randomSound
{
Sound make (juce::int64 seed, bool lfoOn)
{
    juce::Random random (seed);
    Sound sound;

    for (size_t i = 0; i < sound.values.size(); ++i)
    {
        const auto& row = parameterTable[i];
        // Each value is uniform over its row's range. The draws follow table order, so one seed
        // always yields the same sound.
        sound.values[i] = static_cast<float> (row.min + (row.max - row.min) * random.nextDouble());
    }

    sound.values[Param::arpon] = 0.0f;
    // Drawn after every parameter, so lfoOn changes only this value: 0 turns the LFO off,
    // otherwise the value lies between 0.25 and 1.
    sound.values[Param::lfowave] = lfoOn ? 0.25f + 0.75f * random.nextFloat() : 0.0f;
    return sound;
}

juce::String Measures::fault() const
{
    if (nonFinite > 0)
        return juce::String (nonFinite) + " samples are not finite";

    // A long run at ±1 counts only when the first second stayed below full scale, so a sound that
    // is loud from the start is not flagged.
    if (longestFullScaleRun > 10 && firstSecondPeak < 1.0f)
        return juce::String (longestFullScaleRun) + " samples in a row at full scale";

    if (growthMeaningful && growthDecibels > 1.0f)
        return "grew by " + juce::String (growthDecibels, 2) + " dB";

    if (differsFromFirstBlockSize)
        return "differs from the render at the first block size";

    return {};
}

namespace
{
float rmsDecibels (const float* samples, int count)
{
    double sum = 0.0;

    for (int i = 0; i < count; ++i)
        sum += static_cast<double> (samples[i]) * samples[i];

    // Mean square in dB. The 1e-30 floor keeps silence near -300 dB instead of minus infinity, and
    // a count of 0 divides by 1.
    return static_cast<float> (10.0 * std::log10 (sum / juce::jmax (1, count) + 1.0e-30));
}
} // namespace

Measures playHeldChord (const Sound& sound, bool oversampled, int blockSize, double seconds, std::vector<float>& reference)
{
    constexpr double rate = 48000.0;
    ProcessorHarness harness (rate, blockSize);
    auto& synth = harness.processor();

    for (size_t i = 0; i < sound.values.size(); ++i)
        harness.set (static_cast<Param::Index> (i), i == Param::oversmpld ? (oversampled ? 1.0f : 0.0f) : sound.values[i]);

    const auto total = static_cast<int> (seconds * rate);
    juce::MidiBuffer midi;

    for (const auto note : { 36, 55, 67, 79, 92, 108 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);

    const auto rendered = harness.render (midi, total);
    const std::vector<float> left (rendered.getReadPointer (0), rendered.getReadPointer (0) + total);

    Measures measures;
    int run = 0;

    for (int i = 0; i < total; ++i)
    {
        const auto x = left[static_cast<size_t> (i)];
        measures.nonFinite += std::isfinite (x) ? 0 : 1;
        run = std::abs (x) >= 1.0f ? run + 1 : 0;
        measures.longestFullScaleRun = std::max (measures.longestFullScaleRun, run);

        if (i < static_cast<int> (rate))
            measures.firstSecondPeak = std::max (measures.firstSecondPeak, std::abs (x));
    }

    const auto twoSeconds = static_cast<int> (2.0 * rate);

    // Growth needs at least 4 s: a 10 s render compares 8–10 s against 6–8 s, and a shorter one
    // leaves growth at 0.
    if (total >= 2 * twoSeconds)
        measures.growthDecibels = rmsDecibels (left.data() + total - twoSeconds, twoSeconds)
                                - rmsDecibels (left.data() + total - 2 * twoSeconds, twoSeconds);

    // Growth is read only where a steady note should be steady: no LFO slower than the windows,
    // no echoes and reverb still building up, the attack over, and a level well above the
    // noise of the arithmetic. (The values as the parameters took them: stepped ones snap.)
    const auto lfoRate = 0.1f * std::pow (100.0f, synth.value (Param::lforate));
    const auto lastLevel = rmsDecibels (left.data() + total - twoSeconds, twoSeconds);
    measures.growthMeaningful = (synth.value (Param::lfowave) < 0.25f || lfoRate >= 1.0f) && synth.value (Param::fxon) < 0.5f
                             && synth.value (Param::attack1) < 1.0f && lastLevel > -70.0f;

    if (reference.empty())
        reference = left;
    else
        measures.differsFromFirstBlockSize = reference != left;

    return measures;
}
} // namespace randomSound
