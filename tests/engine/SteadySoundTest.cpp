// A steady sound at every buffer size: nothing runs away or turns into not-a-number, modulation
// and controllers do not depend on the host's block size, gains move without clicks, and the
// same playing renders the same samples.
#include "support/ProcessorHarness.h"
#include "support/RandomSound.h"
#include "support/SignalMeasures.h"
#include "voice/SynthVoiceMPE.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

/** Breaks a voice's state on purpose, as a fault nobody foresaw would. */
struct VoiceFaultInjection
{
    static void breakState (SynthVoiceMPE& voice)
    {
        voice.dcY1 = std::numeric_limits<float>::quiet_NaN();
    }
};

namespace
{
using Settings = std::vector<std::pair<Param::Index, float>>;

constexpr double rate = 48000.0;

juce::AudioBuffer<float> play (const Settings& settings, const juce::MidiBuffer& midi, int length, int blockSize)
{
    ProcessorHarness harness (rate, blockSize);

    for (const auto& [index, value] : settings)
        harness.set (index, value);

    return harness.render (midi, length);
}

juce::MidiBuffer heldNotes (std::initializer_list<int> notes, int offAt = -1)
{
    juce::MidiBuffer midi;

    for (const auto note : notes)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);

        if (offAt >= 0)
            midi.addEvent (juce::MidiMessage::noteOff (1, note), offAt);
    }

    return midi;
}

double rmsDb (const std::vector<float>& x, int from, int length)
{
    return 20.0 * std::log10 (measure::rms (std::vector<float> (x.begin() + from, x.begin() + from + length)) + 1.0e-30);
}

/** Largest step between neighbouring samples in [from, to). */
float largestStep (const std::vector<float>& x, int from, int to)
{
    float largest = 0.0f;

    for (int i = std::max (1, from); i < to; ++i)
        largest = std::max (largest, std::abs (x[static_cast<size_t> (i)] - x[static_cast<size_t> (i - 1)]));

    return largest;
}

/** How far the largest step in [from, to) stands out from the waveform's own steps around it
    (10 ms either side, leaving out the 8 samples next to it): about 1 for a smooth change, far
    more for a click. */
float worstStepAgainstItsSurroundings (const std::vector<float>& x, int from, int to)
{
    constexpr int around = 480, apart = 8;
    float worst = 0.0f;

    for (int i = from; i < to; i += 1)
    {
        const auto step = std::abs (x[static_cast<size_t> (i)] - x[static_cast<size_t> (i - 1)]);

        if (step < 1.0e-4f)
            continue;

        const auto surroundings = std::max (largestStep (x, i - around, i - apart), largestStep (x, i + apart, i + around));
        worst = std::max (worst, step / std::max (surroundings, 1.0e-6f));
    }

    return worst;
}

/** A pure sine at the note's pitch: the pitch can be read from its zero crossings. */
const Settings pureSine { { Param::md1, 1.0f }, { Param::hr1, 0.0f }, { Param::pl1, 0.0f }, { Param::sustain1, 1.0f } };

Settings with (Settings settings, const Settings& more)
{
    settings.insert (settings.end(), more.begin(), more.end());
    return settings;
}
} // namespace

TEST (SteadySound, AHighNoteWithTheLfoOnItsPitchStaysBoundedAtSmallBlocks)
{
    // A held high note whose pitch the LFO moves, once made this grow to full scale within
    // seconds at 16 to 64 samples a block, or turn into not-a-number for good.
    const Settings vibrato { { Param::hr1, 0.0f }, { Param::lfowave, 0.25f }, { Param::lforate, 0.3f },
                             { Param::lfoend, 0.65f }, { Param::pe1, 0.9f }, { Param::sustain1, 1.0f } };
    const auto length = static_cast<int> (6 * rate);

    for (const auto& [blockSize, oversampled] : { std::pair { 16, 0.0f }, std::pair { 32, 1.0f }, std::pair { 64, 1.0f } })
    {
        SCOPED_TRACE (testing::Message() << "block " << blockSize << ", oversampled " << oversampled);
        const auto x = measure::samples (play (with (vibrato, { { Param::oversmpld, oversampled } }), heldNotes ({ 92 }), length, blockSize), 0);

        for (const auto v : x)
            ASSERT_TRUE (std::isfinite (v));

        const auto twoSeconds = static_cast<int> (2 * rate);
        EXPECT_LT (rmsDb (x, length - twoSeconds, twoSeconds) - rmsDb (x, length - 2 * twoSeconds, twoSeconds), 1.0);
        EXPECT_LT (*std::max_element (x.begin(), x.end()), 0.5f);
    }
}

TEST (SteadySound, LfoModulationIsTheSameAtEveryBlockSize)
{
    // The LFO on the sweep's end, the width, the mix, the gain and the filter; then on the pitch.
    const Settings everyTarget { { Param::lfowave, 0.25f }, { Param::lforate, 0.5f }, { Param::lfoend, 0.5f },
                                 { Param::pe1, 0.6f },      { Param::lfoquantize, 0.5f }, { Param::lfomix, 0.5f },
                                 { Param::lfovolume, 0.5f }, { Param::lfoshift, 0.5f }, { Param::bpfilter1, 0.5f },
                                 { Param::pl1, 0.3f } };
    const auto midi = heldNotes ({ 48, 64, 79 }, 30000);

    for (const auto& settings : { everyTarget, with (everyTarget, { { Param::lfo2quantize, 1.0f } }) })
    {
        const auto reference = measure::samples (play (settings, midi, 40000, 1), 0);
        ASSERT_GT (measure::rms (reference), 0.01);

        for (const auto blockSize : { 16, 64, 512, 4096 })
            EXPECT_LT (measure::differenceDb (measure::samples (play (settings, midi, 40000, blockSize), 0), reference), -90.0)
                << "block " << blockSize;
    }
}

TEST (SteadySound, VibratoReachesItsFullDepthAtEveryBlockSize)
{
    // A square LFO holds the sweep's end at (1 ± depth) × End in turn: each half plays one pitch.
    // At 0.5 Hz a half lasts 1 s; the pitch is read well inside the first two halves.
    constexpr float end = 0.6f, depthKnob = 0.8f;
    const auto depth = 0.2f * depthKnob * depthKnob * depthKnob;
    const auto pitchOf = [] (float endValue) { return std::pow (2.0, ((2.0 * endValue - 1.0) * 36.0) / 12.0); };
    const auto expected = pitchOf (std::min (1.0f, (1.0f + depth) * end)) / pitchOf ((1.0f - depth) * end);
    const auto settings = with (pureSine, { { Param::lfowave, 0.75f }, { Param::lforate, 0.349485f }, { Param::lfoend, depthKnob },
                                            { Param::pe1, end }, { Param::oversmpld, 0.0f } });

    for (const auto blockSize : { 1, 16, 512 })
    {
        const auto x = measure::samples (play (settings, heldNotes ({ 45 }), static_cast<int> (2 * rate), blockSize), 0);
        const auto at = [&] (double seconds) { return std::vector<float> (x.begin() + static_cast<long> (seconds * rate),
                                                                          x.begin() + static_cast<long> ((seconds + 0.5) * rate)); };
        const auto ratio = measure::risingCrossingFrequency (at (0.25), rate) / measure::risingCrossingFrequency (at (1.25), rate);
        EXPECT_NEAR (ratio / expected, 1.0, 0.01 * (expected - 1.0)) << "block " << blockSize;
    }
}

TEST (SteadySound, ALegatoNoteMovesItsGainWithoutAClick)
{
    // One voice, a loud low note then a soft higher one over it: the gain falls by 20 dB.
    const Settings mono { { Param::numvoices, 1.0f }, { Param::velocity1, 1.0f }, { Param::sustain1, 1.0f } };
    constexpr int change = 48000;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 48, static_cast<juce::uint8> (127)), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 55, static_cast<juce::uint8> (40)), change);
    midi.addEvent (juce::MidiMessage::noteOff (1, 48), change + 2400);

    const auto x = measure::samples (play (mono, midi, 2 * change, 512), 0);
    const auto before = largestStep (x, change - 4800, change - 100);
    const auto after = largestStep (x, change + 2400, change + 7200);
    EXPECT_LE (largestStep (x, change - 100, change + 2400), 1.5f * std::max (before, after));

    // ... and still arrives: 20 ms on, the soft note plays at its own level.
    EXPECT_LT (rmsDb (x, change + 2400, 4800) - rmsDb (x, change - 4800, 4800), -15.0);
}

TEST (SteadySound, ModWheelRampsAreSmoothAndTheSameAtEveryBlockSize)
{
    // The wheel from 0 to 127 over 2.5 s on a held chord, driving the gain, the sustain, the
    // effects' mix and the envelope's filter amount in turn.
    juce::MidiBuffer midi = heldNotes ({ 60, 64, 67 });

    for (int value = 0; value < 128; ++value)
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, value), 24000 + value * 960);

    struct Target
    {
        Param::Index index;
        Settings extra;
        bool stepsTold;   // the effects' echoes have steps of their own: there only the block sizes tell
    };

    const Target targets[] = {
        { Param::volume1, {}, true },
        { Param::sustain1, {}, true },
        { Param::mix, { { Param::fxon, 1.0f } }, false },
        { Param::envfilter1, { { Param::bpfilter1, 0.5f } }, true },
    };

    for (const auto& [target, extra, stepsTold] : targets)
    {
        SCOPED_TRACE (parameterTable[static_cast<size_t> (target)].id);
        const auto settings = with (extra, { { Param::mwtarget, static_cast<float> (target) } });
        const auto reference = measure::samples (play (settings, midi, 150000, 1), 0);
        ASSERT_GT (measure::rms (reference), 0.01);

        for (const auto blockSize : { 64, 512 })
            EXPECT_LT (measure::differenceDb (measure::samples (play (settings, midi, 150000, blockSize), 0), reference), -90.0)
                << "block " << blockSize;

        // During the ramp no step stands out from the waveform's own around it.
        if (stepsTold)
        {
            EXPECT_LE (worstStepAgainstItsSurroundings (reference, 24000, 148000), 1.5f);
        }
    }
}

TEST (SteadySound, ABendMovesThePitchAtItsOwnSample)
{
    constexpr int bendAt = 2 * 4096 + 1234;

    for (const auto blockSize : { 64, 512, 4096 })
    {
        juce::MidiBuffer midi = heldNotes ({ 69 });
        const auto straight = measure::samples (play (pureSine, midi, 16384, blockSize), 0);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), bendAt);
        const auto bent = measure::samples (play (pureSine, midi, 16384, blockSize), 0);

        const auto firstDifference = std::mismatch (straight.begin(), straight.end(), bent.begin()).first - straight.begin();
        EXPECT_GE (firstDifference, bendAt - 1) << "block " << blockSize;
        EXPECT_LE (firstDifference, bendAt + 1) << "block " << blockSize;
    }
}

TEST (SteadySound, TheSamePlayingRendersTheSameSamples)
{
    // Every random source at once: level jitter, the random LFO wave, the arpeggiator's random
    // order and the space effects' moving delays.
    const Settings everythingRandom { { Param::fxon, 1.0f },   { Param::mix, 0.6f },     { Param::ss1, 1.0f },
                                      { Param::sv1, 0.3f },    { Param::lfowave, 1.0f }, { Param::lfoend, 0.5f },
                                      { Param::arpon, 1.0f },  { Param::arpmode, 4.0f }, { Param::arpVelo, 4.0f } };
    const auto midi = heldNotes ({ 48, 55, 64, 72 }, 60000);
    const auto first = play (everythingRandom, midi, 96000, 512);
    const auto second = play (everythingRandom, midi, 96000, 512);

    ASSERT_GT (measure::rms (measure::samples (first, 0)), 0.01);
    EXPECT_EQ (measure::samples (first, 0), measure::samples (second, 0));
    EXPECT_EQ (measure::samples (first, 1), measure::samples (second, 1));
}

TEST (SteadySound, AVoiceWhoseStateBreaksFallsSilentAndTheNextNotePlays)
{
    ProcessorHarness harness (rate, 256);
    harness.set (Param::fxon, 1.0f);
    harness.set (Param::mix, 0.5f);
    harness.render (heldNotes ({ 60, 67 }), 4800);

    auto broken = 0;
    harness.processor().synth.forEachVoice ([&broken] (gin::SynthesiserVoice& voice)
                                            {
                                                if (voice.isActive() && broken++ == 0)
                                                    VoiceFaultInjection::breakState (static_cast<SynthVoiceMPE&> (voice));
                                            });
    ASSERT_EQ (broken, 2);

    // The broken voice ends at once; the other note plays on, and nothing reaches the output.
    const auto after = measure::samples (harness.render ({}, 4800), 0);

    for (const auto v : after)
        ASSERT_TRUE (std::isfinite (v));

    EXPECT_EQ (harness.activeVoices(), 1);
    EXPECT_GT (measure::rms (std::vector<float> (after.end() - 1000, after.end())), 0.01);

    // A fresh note on the instance sounds as on a fresh instance.
    const auto again = measure::samples (harness.render (heldNotes ({ 72 }), 9600), 0);
    EXPECT_GT (measure::rms (again), 0.01);
}

TEST (SteadySound, RandomSoundsHeldAtSmallBlocksStaySteady)
{
    // A few sets of the stability sweep (tarnowick_stability_sweep plays hundreds).
    for (int set = 0; set < 6; ++set)
    {
        const auto sound = randomSound::make (7700 + set, set % 2 == 1);

        for (const auto oversampled : { false, true })
        {
            std::vector<float> reference;

            for (const auto blockSize : { 512, 16 })
            {
                const auto measured = randomSound::playHeldChord (sound, oversampled, blockSize, 4.5, reference);
                EXPECT_EQ (measured.fault(), juce::String())
                    << "set " << set << ", oversampled " << oversampled << ", block " << blockSize;
            }
        }
    }
}
