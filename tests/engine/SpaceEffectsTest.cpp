#include "engine/SpaceEffects.h"
#include "support/SignalMeasures.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 44100.0;

std::unique_ptr<SpaceEffects> makeEffects (double sampleRate = rate)
{
    auto effects = std::make_unique<SpaceEffects>();
    effects->prepare (sampleRate);
    return effects;
}

/** Runs the buffer through in blocks of 512, as a host would. */
void run (SpaceEffects& effects, juce::AudioBuffer<float>& audio, const SpaceEffects::Settings& settings)
{
    constexpr int blockSize = 512;

    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start,
                                        std::min (blockSize, audio.getNumSamples() - start));
        effects.processBlock (block, settings);
    }
}

juce::AudioBuffer<float> silence (double seconds)
{
    juce::AudioBuffer<float> audio (2, static_cast<int> (seconds * rate));
    audio.clear();
    return audio;
}

juce::AudioBuffer<float> noise (double seconds, float level, int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> audio (2, static_cast<int> (seconds * rate));

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (channel, i, level * (2.0f * random.nextFloat() - 1.0f));

    return audio;
}

/** The delay time ramps over 0.1 s after a change: let it arrive before measuring. */
void settle (SpaceEffects& effects, const SpaceEffects::Settings& settings)
{
    auto quiet = silence (0.3);
    run (effects, quiet, settings);
}

/** Index of the largest magnitude at or after from. */
int loudestFrom (const std::vector<float>& x, int from)
{
    auto best = static_cast<size_t> (from);

    for (auto i = best; i < x.size(); ++i)
        if (std::abs (x[i]) > std::abs (x[best]))
            best = i;

    return static_cast<int> (best);
}

/** Power within ±halfWidth Hz of hz, from a Hann-windowed FFT of the first 2^15 samples. */
class Spectrum
{
public:
    explicit Spectrum (const std::vector<float>& x)
        : fft (order), bins (static_cast<size_t> (2 * size), 0.0f)
    {
        std::copy (x.begin(), x.begin() + size, bins.begin());
        juce::dsp::WindowingFunction<float> hann (static_cast<size_t> (size), juce::dsp::WindowingFunction<float>::hann, false);
        hann.multiplyWithWindowingTable (bins.data(), static_cast<size_t> (size));
        fft.performFrequencyOnlyForwardTransform (bins.data());
    }

    double bandPower (double hz, double halfWidth) const
    {
        const auto binWidth = rate / size;
        double sum = 0.0;

        for (auto bin = static_cast<int> ((hz - halfWidth) / binWidth); bin <= static_cast<int> ((hz + halfWidth) / binWidth); ++bin)
            sum += static_cast<double> (bins[static_cast<size_t> (bin)]) * bins[static_cast<size_t> (bin)];

        return sum;
    }

    static constexpr int order = 15;
    static constexpr int size = 1 << order;

private:
    juce::dsp::FFT fft;
    std::vector<float> bins;
};
} // namespace

//==============================================================================
TEST (SpaceEffects, SettingsReadEachControlFromItsOwnParameter)
{
    std::array<std::atomic<float>, Param::count> values;
    std::array<std::atomic<float>*, Param::count> rawValue {};

    // Every parameter gets a value of its own, so a control read from a wrong row shows.
    for (size_t i = 0; i < values.size(); ++i)
    {
        values[i] = 0.001f * static_cast<float> (i + 1);
        rawValue[i] = &values[i];
    }

    values[Param::fxsync] = 0.0f;
    auto settings = SpaceEffects::Settings::fromParameters (rawValue, 97.5);

    EXPECT_EQ (settings.delay, values[Param::delay].load());
    EXPECT_EQ (settings.regen, values[Param::regen].load());
    EXPECT_EQ (settings.mod, values[Param::mod].load());
    EXPECT_EQ (settings.shimmer, values[Param::shimmer].load());
    EXPECT_EQ (settings.mix, values[Param::mix].load());
    EXPECT_FALSE (settings.sync);
    EXPECT_EQ (settings.bpm, 97.5);

    values[Param::fxsync] = 1.0f;
    EXPECT_TRUE (SpaceEffects::Settings::fromParameters (rawValue, 97.5).sync);
}

TEST (SpaceEffects, FullyDryGivesTheMonoSumOnBothSides)
{
    auto effects = makeEffects();

    SpaceEffects::Settings wet;
    wet.delay = 0.3f;
    wet.regen = 1.0f;
    wet.mod = 1.0f;
    wet.shimmer = 0.6f;
    wet.mix = 1.0f;

    // Fill every line, ring and the reverb first: none of it may leak into the dry output.
    auto before = noise (0.5, 0.5f, 1);
    run (*effects, before, wet);

    for (const auto sync : { false, true })
    {
        SCOPED_TRACE (sync ? "synced" : "free");
        auto dry = wet;
        dry.mix = 0.0f;
        dry.sync = sync;

        // The mix glides to dry over 20 ms; from then on nothing of the effect may be heard.
        auto glide = noise (0.03, 0.5f, 4);
        run (*effects, glide, dry);

        auto input = noise (0.3, 0.5f, sync ? 2 : 3);
        auto output = input;
        run (*effects, output, dry);

        int mismatches = 0;

        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const auto mono = 0.5f * (input.getSample (0, i) + input.getSample (1, i));
            mismatches += output.getSample (0, i) != mono || output.getSample (1, i) != mono;
        }

        EXPECT_EQ (mismatches, 0);
    }
}

TEST (SpaceEffects, EchoesAfterTheDelayTimeInEffect)
{
    struct Case
    {
        bool sync;
        float delay;
        double bpm;
        double seconds;
    };

    const auto justBelowOneNinth = std::nextafter (1.0f / 9.0f, 0.0f);

    const Case cases[] {
        { false, 0.0f, 120.0, 0.010 },
        { false, 0.5f, 120.0, 0.105 },
        { false, 1.0f, 120.0, 0.200 },
        { true, 1.0f, 120.0, 0.5 },                  // 1/4 at 120 bpm
        { true, justBelowOneNinth, 120.0, 0.0625 },  // 1/32
        { true, 1.0f / 9.0f, 120.0, 1.0 / 12.0 },    // 1/16T
        { true, 0.75f, 90.0, 1.0 / 3.0 },            // 1/8 at 90 bpm
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (c.sync ? "synced, " : "free, ") << "delay " << c.delay << ", " << c.bpm << " bpm");

        SpaceEffects::Settings settings;
        settings.sync = c.sync;
        settings.delay = c.delay;
        settings.bpm = c.bpm;
        settings.shimmer = 0.0f;   // delays only, no reverb
        settings.regen = 0.0f;     // one echo
        settings.mix = 1.0f;

        auto effects = makeEffects();
        settle (*effects, settings);
        EXPECT_NEAR (effects->getDelaySeconds(), c.seconds, 1.0e-6);

        auto audio = silence (c.seconds * 1.1001 + 0.1);
        audio.setSample (0, 0, 1.0f);
        audio.setSample (1, 0, 1.0f);
        run (*effects, audio, settings);

        // The slowest modulation still moves the time by up to ±0.34 %; the output is the mean
        // of two neighbouring reads, so the echo straddles two samples.
        const auto expected = c.seconds * rate;
        const auto tolerance = 0.0035 * expected + 1.5;
        const auto left = loudestFrom (measure::samples (audio, 0), 8);
        const auto right = loudestFrom (measure::samples (audio, 1), 8);

        EXPECT_NEAR (left, expected + 0.5, tolerance);
        EXPECT_NEAR (right, 1.1001 * expected + 0.5, 1.1001 * tolerance) << "the right echo comes a tenth later";
        EXPECT_GT (std::abs (audio.getSample (0, left)), 0.3f);
    }
}

TEST (SpaceEffects, ShimmerMovesASineAnOctaveUp)
{
    // 220 Hz sits below the tone split at full shimmer (4 kHz) and near it at none (233 Hz).
    auto shareAnOctaveUp = [] (float shimmer)
    {
        SpaceEffects::Settings settings;
        settings.delay = 0.3f;
        settings.shimmer = shimmer;
        settings.mix = 1.0f;

        auto effects = makeEffects();
        juce::AudioBuffer<float> audio (2, static_cast<int> (2.0 * rate));

        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const auto x = 0.5f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / rate));
            audio.setSample (0, i, x);
            audio.setSample (1, i, x);
        }

        run (*effects, audio, settings);

        // Past the first second: the delays and the reverb are full.
        const Spectrum spectrum (measure::samples (audio, 0, static_cast<int> (rate)));
        return std::sqrt (spectrum.bandPower (440.0, 20.0) / spectrum.bandPower (220.0, 20.0));
    };

    const auto full = shareAnOctaveUp (1.0f);
    const auto none = shareAnOctaveUp (0.0f);

    // Full shimmer: the octave (−0.4 of the shifted low band) against the 220 Hz left in the
    // output (0.1 of the dry sum and a 4 kHz high band): well above one.
    EXPECT_GT (full, 3.0);
    // None: 0.1 of the octave against 0.9 of a high band that keeps most of 220 Hz.
    EXPECT_LT (none, 0.3);
}

TEST (SpaceEffects, FullRegenerationDecaysAfterTheInputStops)
{
    auto tailAfterBurst = [] (float regen)
    {
        SpaceEffects::Settings settings;
        settings.delay = 0.5f;
        settings.regen = regen;
        settings.mod = 1.0f;
        settings.shimmer = 0.5f;
        settings.mix = 1.0f;

        auto effects = makeEffects();
        auto burst = noise (0.2, 0.5f, 7);
        run (*effects, burst, settings);

        auto tail = silence (4.0);
        run (*effects, tail, settings);
        EXPECT_TRUE (measure::allFinite (tail));

        // RMS of the left side over successive half seconds.
        std::vector<double> levels;
        const auto window = static_cast<int> (0.5 * rate);

        for (int start = 0; start + window <= tail.getNumSamples(); start += window)
            levels.push_back (measure::rms (measure::samples (tail, 0, start, window)));

        return levels;
    };

    const auto full = tailAfterBurst (1.0f);

    for (size_t i = 1; i < full.size(); ++i)
        EXPECT_LT (full[i], full[i - 1]) << "half second " << i;

    EXPECT_LT (full.back(), 0.1 * full.front());

    // The echoes do circulate: without regeneration the tail is gone far sooner.
    const auto none = tailAfterBurst (0.0f);
    EXPECT_GT (full[2], 100.0 * none[2]);
}

TEST (SpaceEffects, DelayLinesHoldTwoSecondsRoundedUpToAPowerOfTwo)
{
    struct Case
    {
        double sampleRate;
        int size;
    };

    auto effects = makeEffects();

    // One unit, prepared again and again: every prepare builds new lines.
    for (const auto c : { Case { 96000.0, 262144 }, Case { 44100.0, 131072 }, Case { 65536.0, 131072 },
                          Case { 22050.0, 65536 }, Case { 192000.0, 524288 } })
    {
        effects->prepare (c.sampleRate);
        EXPECT_EQ (effects->getDelayLineSize(), c.size) << c.sampleRate << " Hz";
    }
}

TEST (SpaceEffects, ClearLeavesNothingToHear)
{
    SpaceEffects::Settings settings;
    settings.delay = 0.4f;
    settings.regen = 1.0f;
    settings.mod = 0.5f;
    settings.shimmer = 0.5f;
    settings.mix = 0.8f;

    auto effects = makeEffects();
    auto input = noise (1.0, 0.5f, 11);
    run (*effects, input, settings);

    // Without a clear, the same silence would carry the tail.
    auto uncleared = std::make_unique<SpaceEffects>();
    uncleared->prepare (rate);
    auto sameInput = noise (1.0, 0.5f, 11);
    run (*uncleared, sameInput, settings);
    auto tail = silence (0.5);
    run (*uncleared, tail, settings);
    ASSERT_GT (measure::peak (tail), 0.01f);

    effects->clear();
    auto after = silence (2.0);
    run (*effects, after, settings);
    EXPECT_EQ (measure::peak (after), 0.0f);
}

TEST (SpaceEffects, StaysFiniteAndBoundedForHarshInput)
{
    struct Case
    {
        const char* name;
        float shimmer;
        bool sync;
        double bpm;
        std::function<float (int)> input;
    };

    const Case cases[] {
        { "loud noise", 0.5f, false, 120.0, [] (int i) { return 1000.0f * std::sin (static_cast<float> (i) * 1.7f) * std::sin (static_cast<float> (i) * 0.013f); } },
        { "Nyquist square", 0.0f, false, 120.0, [] (int i) { return i % 2 == 0 ? 1.0f : -1.0f; } },
        { "DC", 1.0f, false, 120.0, [] (int) { return 1.0f; } },
        { "denormal-sized", 0.5f, false, 120.0, [] (int i) { return (i % 3 - 1) * 1.0e-38f; } },
        { "slow tempo, longest delay", 0.5f, true, 1.0, [] (int i) { return i % 5000 == 0 ? 1.0f : 0.0f; } },
        { "fast tempo, shortest delay", 1.0f, true, 999.0, [] (int i) { return i % 700 < 30 ? 1.0f : -1.0f; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        SpaceEffects::Settings settings;
        settings.delay = c.sync && c.bpm < 10.0 ? 1.0f : 0.0f;
        settings.regen = 1.0f;
        settings.mod = 1.0f;
        settings.shimmer = c.shimmer;
        settings.mix = 1.0f;
        settings.sync = c.sync;
        settings.bpm = c.bpm;

        juce::AudioBuffer<float> audio (2, static_cast<int> (3.0 * rate));

        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            audio.setSample (0, i, c.input (i));
            audio.setSample (1, i, -0.5f * c.input (i));
        }

        const auto inputPeak = measure::peak (audio);
        auto effects = makeEffects();
        run (*effects, audio, settings);

        EXPECT_TRUE (measure::allFinite (audio));
        // The cross-feedback gain is at most 0.9, so the echoes of a sample sum to at most ten
        // times it. A loop that runs away passes that well within three seconds.
        EXPECT_LE (measure::peak (audio), 10.0f * inputPeak);
    }
}
