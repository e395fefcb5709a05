// The space effects against stored renders of a fixed input, their random delay movement
// seeded: work that only makes them cheaper must keep these within -100 dB. Excerpts of the
// sound, its echoes and its tail are kept, not the whole renders.
//
// After a deliberate change of the sound, write them again with
//   tarnowick_tests --write-references
#include "engine/SpaceEffects.h"
#include "support/ReferenceWav.h"
#include "support/ReferenceWriters.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

namespace
{
const juce::File referenceFolder { juce::String (TARNOWICK_EFFECTS_REFERENCE_DIR) };

constexpr double sampleRate = 48000.0;
constexpr int renderLength = 144000;
constexpr int inputLength = 72000;   // then silence: the echoes' and the reverb's tail
constexpr int excerptLength = 1024;
constexpr int excerptStarts[] { 0, 20000, 60000, 80000, 120000 };
constexpr juce::int64 seed = 1234;

struct Case
{
    juce::String name;
    SpaceEffects::Settings settings;
};

SpaceEffects::Settings settingsOf (float delay, float regen, float mod, float shimmer, float mix, bool sync = false)
{
    SpaceEffects::Settings s;
    s.delay = delay;
    s.regen = regen;
    s.mod = mod;
    s.shimmer = shimmer;
    s.mix = mix;
    s.sync = sync;
    s.bpm = 97.0;
    return s;
}

std::vector<Case> cases()
{
    return { { "space effects", settingsOf (0.5f, 0.4f, 0.5f, 0.5f, 0.4f) },
             { "space effects reverb", settingsOf (0.1f, 0.8f, 1.0f, 1.0f, 1.0f) },
             { "space effects synced", settingsOf (0.6f, 0.6f, 0.2f, 0.2f, 0.7f, true) } };
}

/** A chord that swells and fades with a little seeded noise, the sides a little apart. */
juce::AudioBuffer<float> input()
{
    juce::AudioBuffer<float> audio (2, renderLength);
    audio.clear();
    juce::Random random (7);

    for (int i = 0; i < inputLength; ++i)
    {
        const auto t = static_cast<double> (i) / sampleRate;
        const auto swell = std::sin (juce::MathConstants<double>::pi * i / inputLength);
        const auto chord = std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)
                         + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * t)
                         + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 1760.0 * t);
        const auto noise = 0.05f * (2.0f * random.nextFloat() - 1.0f);
        audio.setSample (0, i, static_cast<float> (0.3 * swell * chord) + noise);
        audio.setSample (1, i, static_cast<float> (0.3 * swell * chord * 0.8) - noise);
    }

    return audio;
}

/** The excerpts of both sides, left then right, rendered in blocks of 512 as a host would. */
std::vector<float> renderExcerpts (const SpaceEffects::Settings& settings, juce::int64 randomSeed)
{
    auto effects = std::make_unique<SpaceEffects>();
    effects->prepare (sampleRate);
    effects->seedRandom (randomSeed);
    auto audio = input();

    for (int start = 0; start < renderLength; start += 512)
    {
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, std::min (512, renderLength - start));
        effects->processBlock (block, settings);
    }

    std::vector<float> excerpts;

    for (int channel = 0; channel < 2; ++channel)
        for (const auto start : excerptStarts)
        {
            const auto part = measure::samples (audio, channel, start, excerptLength);
            excerpts.insert (excerpts.end(), part.begin(), part.end());
        }

    return excerpts;
}

juce::File referenceFile (const Case& c)
{
    return referenceFolder.getChildFile (c.name + ".wav");
}
} // namespace

TEST (SpaceEffectsReference, EverySettingMatchesItsStoredRender)
{
    auto largest = -400.0;

    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name.toStdString());
        const auto rendered = renderExcerpts (c.settings, seed);
        const auto reference = referenceWav::read (referenceFile (c));
        ASSERT_EQ (reference.size(), rendered.size());
        ASSERT_GT (measure::rms (reference), 1.0e-3);   // a silent reference would prove nothing
        const auto difference = measure::differenceDb (rendered, reference);
        EXPECT_LT (difference, -100.0);
        largest = std::max (largest, difference);
    }

    std::cout << "largest difference from the stored renders: " << largest << " dB\n";
}

TEST (SpaceEffectsReference, TheSeedDecidesTheRandomMovement)
{
    // What the stored renders rely on: the same seed repeats to the last bit, and the delays'
    // movement really comes from it (another seed moves them elsewhere).
    const auto settings = cases().front().settings;
    const auto first = renderExcerpts (settings, seed);
    EXPECT_EQ (first, renderExcerpts (settings, seed));
    EXPECT_GT (measure::differenceDb (renderExcerpts (settings, seed + 10), first), -60.0);
}

const referenceWriters::Registration writer ("space effects", []
{
    auto written = static_cast<bool> (referenceFolder.createDirectory());
    for (const auto& c : cases())
        written = written && referenceWav::write (referenceFile (c), renderExcerpts (c.settings, seed), sampleRate);
    return written;
});
