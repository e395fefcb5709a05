/*
 * Tests the voice envelope by stepping it one sample at a time at 48 kHz and reading its state and
 * level after each run. Each envelope is built in a fixed order (sample rate, then parameters,
 * then recompute) before any noteOn, and the expected counts and levels come from an exponential
 * curve that aims slightly past its target. stepsWhile is the common driver: it advances until the
 * envelope leaves a stage and reports how many samples that took, which the tests compare against
 * times derived from the settings.
 */
#include "voice/VoiceEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float rate = 48000.0f;

// Sample rate and parameters are set before recompute, and recompute runs before the envelope is
// returned, so the first step already uses these settings.
VoiceEnvelope makeEnvelope (float attack, float decay, float sustain, float release, bool fastEnv = false)
{
    VoiceEnvelope envelope;
    envelope.setSampleRate (rate);
    envelope.setParameters (attack, decay, sustain, release, fastEnv);
    envelope.recompute();
    return envelope;
}

/** Steps until the state differs from the given one; returns the number of steps taken. */
int stepsWhile (VoiceEnvelope& envelope, VoiceEnvelope::State state, int limit = 10 * 48000)
{
    int steps = 0;

    while (envelope.getState() == state && steps < limit)
    {
        envelope.step();
        ++steps;
    }

    return steps;
}
} // namespace

TEST (VoiceEnvelope, ShortestAttackTakesItsFloorOfOnePointFourMilliseconds)
{
    auto envelope = makeEnvelope (0.001f, 0.5f, 0.5f, 0.1f);
    envelope.noteOn();

    // (0.001 + 0.0014) s towards 1.01 reaches 1 after 0.0024 * 48000 / 1.01 samples
    const auto attackSamples = stepsWhile (envelope, VoiceEnvelope::State::attack);
    // 0.0024 × 48000 / 1.01 is about 114.1 samples; the 1.5-sample margin absorbs the whole-sample
    // step on which the level crosses 1.
    EXPECT_NEAR (attackSamples, 0.0024 * rate / 1.01, 1.5);
    EXPECT_EQ (envelope.getState(), VoiceEnvelope::State::decay);
    // The level is exactly 1 at the change to decay, not just past it.
    EXPECT_FLOAT_EQ (envelope.getLevel(), 1.0f);
}

TEST (VoiceEnvelope, DecayFallsByTheCurveRatioPerDecayTimeTowardsSustain)
{
    // The curve aims 0.0001 below sustain and closes the gap by (1 + r) / r per decay time,
    // so from 1 to sustain 0.5 it takes ln(0.5001 / 0.0001) / ln(11), about 3.5 decay times.
    for (const auto fastEnv : { false, true })
    {
        // The gap left per decay time is r / (1 + r): 1/11 for the normal curve, 1/1001 for
        // fastEnv.
        const auto ratio = fastEnv ? 0.001 : 0.1;
        auto envelope = makeEnvelope (0.001f, 0.5f, 0.5f, 0.1f, fastEnv);
        envelope.noteOn();
        stepsWhile (envelope, VoiceEnvelope::State::attack);

        // The decay time carries the same 0.0014 s floor as the attack: 0.5014 × 48000 gives 24067
        // samples.
        const auto decayTime = static_cast<int> ((0.5 + 0.0014) * rate);
        const auto target = 0.5 - 0.0001;

        for (int n = 1; n <= 2; ++n)
        {
            for (int i = 0; i < decayTime; ++i)
                envelope.step();

            // For the normal curve, n = 1 gives 0.4999 + 0.5001 / 11, about 0.5454.
            const auto expected = target + (1.0 - target) * std::pow (ratio / (1.0 + ratio), n);
            EXPECT_NEAR (envelope.getLevel(), expected, 2e-4) << fastEnv << " after " << n << " decay times";
        }

        // single precision settles within a few hundred-thousandths of the sustain level
        for (int i = 0; i < 2 * decayTime; ++i)
            envelope.step();

        EXPECT_NEAR (envelope.getLevel(), 0.5f, 2e-4f);
    }
}

TEST (VoiceEnvelope, SustainZeroEndsTheNoteWhileTheKeyIsHeld)
{
    // With sustain 0, the decay stage ends in idle rather than holding.
    auto envelope = makeEnvelope (0.001f, 0.2f, 0.0f, 0.1f);
    envelope.noteOn();
    stepsWhile (envelope, VoiceEnvelope::State::attack);
    stepsWhile (envelope, VoiceEnvelope::State::decay);

    EXPECT_TRUE (envelope.isIdle());
    EXPECT_EQ (envelope.getLevel(), 0.0f);

    // a tiny sustain counts as none
    auto tiny = makeEnvelope (0.001f, 0.2f, 0.0009f, 0.1f);
    tiny.noteOn();
    stepsWhile (tiny, VoiceEnvelope::State::attack);
    stepsWhile (tiny, VoiceEnvelope::State::decay);
    EXPECT_TRUE (tiny.isIdle());
}

TEST (VoiceEnvelope, ReleaseFollowsItsTimeAndFastKillCutsItToFourMilliseconds)
{
    for (const auto fastKill : { false, true })
    {
        auto envelope = makeEnvelope (0.001f, 0.01f, 1.0f, 0.5f);
        envelope.noteOn();
        stepsWhile (envelope, VoiceEnvelope::State::attack);
        stepsWhile (envelope, VoiceEnvelope::State::decay);

        envelope.setFastKill (fastKill);
        envelope.noteOff();
        ASSERT_EQ (envelope.getState(), VoiceEnvelope::State::release);

        // from 1 to 0.00004 aiming at -0.0001: ln(1.0001 / 0.00014) / ln(11) release times
        const auto releaseTime = (fastKill ? 0.004 : 0.5) * rate;
        const auto samples = stepsWhile (envelope, VoiceEnvelope::State::release);
        // The margin is 0.02 release times on the measured ratio.
        EXPECT_NEAR (samples / releaseTime, std::log (1.0001 / 0.00014) / std::log (11.0), 0.02) << fastKill;
        EXPECT_TRUE (envelope.isIdle());
    }
}

TEST (VoiceEnvelope, RetriggerAttacksFromTheCurrentLevel)
{
    auto envelope = makeEnvelope (0.5f, 0.5f, 0.5f, 0.1f);
    envelope.noteOn();

    // 2000 samples is well short of the roughly 24000-sample attack, so the level is still rising.
    for (int i = 0; i < 2000; ++i)
        envelope.step();

    const auto level = envelope.getLevel();
    ASSERT_GT (level, 0.01f);

    envelope.noteOn();
    // A rise on the very first step shows the attack continues from the held level instead of
    // restarting at zero.
    EXPECT_GT (envelope.step(), level);
}

TEST (VoiceEnvelope, NoteOffWithoutGateEndsOnlyAQuietVoice)
{
    auto envelope = makeEnvelope (0.001f, 0.5f, 0.5f, 1.0f);
    envelope.noteOff(); // never started: stays idle
    EXPECT_TRUE (envelope.isIdle());

    envelope.noteOn();
    stepsWhile (envelope, VoiceEnvelope::State::attack);
    envelope.noteOff();
    EXPECT_EQ (envelope.getState(), VoiceEnvelope::State::release);

    envelope.noteOff(); // a second stop while loud keeps releasing
    EXPECT_EQ (envelope.getState(), VoiceEnvelope::State::release);
}
