/*
 * Drives one voice's amplitude envelope sample by sample. setParameters and setFastKill store the
 * times and report changes; recompute turns them into increments and coefficients, and noteOn and
 * noteOff call it, so new times take effect at the next note edge. step then runs the state
 * machine idle → attack → decay → sustain → release → idle, and stepRow repeats it across a
 * buffer.
 */
#include "VoiceEnvelope.h"

#include <algorithm>
#include <cmath>
#include <tuple>

bool VoiceEnvelope::setParameters (float attack, float decay, float sustain, float release, bool fastEnv) noexcept
{
    // releaseSetting is left out: while fast-killed it does not change the release time actually
    // in use.
    const auto before = std::make_tuple (attackTime, decayTime, sustainTarget, releaseTime, curveRatio);

    // 1.4 ms added so the shortest settings still do not click
    attackTime = attack + 0.0014f;
    decayTime = decay + 0.0014f;
    releaseSetting = release;
    releaseTime = fastKill ? 0.004f : releaseSetting;
    curveRatio = fastEnv ? 0.001f : 0.1f;

    // Below 0.001 a sustain snaps to 0, so the decay runs to silence instead of holding a
    // near-silent level.
    const auto newSustain = sustain < 0.001f ? 0.0f : sustain;

    // Example at 44100 Hz: a held 0.5 moving to 0.8 glides over 441 samples, by about 0.00068 per
    // sample.
    if (newSustain != sustainTarget)
    {
        sustainTarget = newSustain;

        // Only a held level has to move there; a decay simply aims at the new one from here on.
        if (state == State::sustain)
            sustainStep = std::abs (sustainTarget - sustainLevel) / std::max (1.0f, sustainGlideSeconds * sampleRate);
        else
            sustainLevel = sustainTarget;
    }

    return before != std::make_tuple (attackTime, decayTime, sustainTarget, releaseTime, curveRatio);
}

bool VoiceEnvelope::setFastKill (bool shouldFastKill) noexcept
{
    const auto before = releaseTime;
    fastKill = shouldFastKill;
    releaseTime = fastKill ? 0.004f : releaseSetting;
    return releaseTime != before;
}

void VoiceEnvelope::recompute() noexcept
{
    // With ratio 0.1 the span is ln 11, so over the set time the distance to the aim shrinks
    // elevenfold; 0.001 gives a steeper curve.
    const auto curveSpan = std::log ((1.0f + curveRatio) / curveRatio);

    // The increment is measured from the current level, so a legato attack from 0.5 still takes
    // the whole attack time.
    attackIncrement = (1.01f - level) / std::max (0.0001f, attackTime * sampleRate);
    decayCoef = std::exp (-curveSpan / std::max (0.0001f, decayTime * sampleRate));
    releaseCoef = std::exp (-curveSpan / std::max (0.0001f, releaseTime * sampleRate));

    // the curves aim 0.0001 below their targets so that they cross them
    decayBase = (sustainTarget - 0.0001f) * (1.0f - decayCoef);
    releaseBase = -0.0001f * (1.0f - releaseCoef);
}

void VoiceEnvelope::glideSustain() noexcept
{
    sustainLevel = sustainLevel < sustainTarget ? std::min (sustainLevel + sustainStep, sustainTarget)
                                                : std::max (sustainLevel - sustainStep, sustainTarget);
}

void VoiceEnvelope::reset() noexcept
{
    sustainLevel = sustainTarget;
    level = 0.0f;
    state = State::idle;
    gate = false;
}

void VoiceEnvelope::noteOn() noexcept
{
    state = State::attack;
    gate = true;
    recompute();
}

void VoiceEnvelope::noteOff() noexcept
{
    recompute();

    // A gated note releases; otherwise an envelope already releasing keeps its state and only a
    // near-silent one turns idle.
    if (gate)
        state = level > 0.0f ? State::release : State::idle;
    else if (level < 0.001f)
        state = State::idle;

    gate = false;
}

float VoiceEnvelope::step() noexcept
{
    switch (state)
    {
        case State::attack:
            level += attackIncrement;

            if (level >= 1.0f)
            {
                level = 1.0f;
                state = State::decay;
            }
            break;

        case State::decay:
            level = level * decayCoef + decayBase;

            // With sustain 0 this is skipped, and the decay falls through endLevel to idle.
            if (sustainTarget > 0.0f && level <= sustainTarget)
            {
                state = State::sustain;
                sustainLevel = sustainTarget;
            }
            else if (level <= endLevel)
            {
                level = 0.0f;
                state = State::idle;
            }
            break;

        case State::sustain:
            if (sustainLevel != sustainTarget)
                glideSustain();

            level = sustainLevel;
            break;

        case State::release:
            // The fixed point is -0.0001, which lies below endLevel, so the release ends in finite
            // time.
            level = level * releaseCoef + releaseBase;

            if (level <= endLevel)
            {
                level = 0.0f;
                state = State::idle;
            }
            break;

        case State::idle:
            level = 0.0f;
            break;
    }

    return level;
}

int VoiceEnvelope::stepRow (float* levels, int numSamples) noexcept
{
    // A held note's level stands still until its note-off.
    if (state == State::sustain && sustainLevel == sustainTarget)
    {
        level = sustainLevel;
        std::fill (levels, levels + numSamples, level);
        return numSamples;
    }

    int i = 0;

    // The sample that turns idle is written as 0 and counted.
    for (; i < numSamples && state != State::idle; ++i)
        levels[i] = step();

    return i;
}
