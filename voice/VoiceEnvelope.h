#pragma once

/** The voice's amplitude envelope: a linear-ish attack towards 1.01 and exponential decay and
    release curves that aim slightly below their targets, so they arrive in finite time.

    Runs in single precision, one step per output sample. */
class VoiceEnvelope
{
public:
    enum class State
    {
        idle,
        attack,
        decay,
        sustain,
        release
    };

    void setSampleRate (float newRate) noexcept { sampleRate = newRate; }

    /** Takes the envelope parameters: times in seconds, sustain 0..1, fastEnv for the sharper curve.
        Returns true when any of them changed. A new sustain level is reached over sustainGlideSeconds
        while the envelope sounds, so a controller moving it does not step the level. */
    bool setParameters (float attack, float decay, float sustain, float release, bool fastEnv) noexcept;

    /** A stolen or hard-stopped voice releases in 4 ms whatever its release setting. Returns
        true when that changed the release time. */
    bool setFastKill (bool shouldFastKill) noexcept;

    /** Derives the per-sample increment and coefficients from the times and the current level. */
    void recompute() noexcept;

    /** Silent and idle at once: for a voice cut off or prepared again. */
    void reset() noexcept;

    /** Note start or legato retrigger: attacks from the current level, without a reset to 0. */
    void noteOn() noexcept;
    void noteOff() noexcept;

    /** Advances one sample and returns the new level. */
    float step() noexcept;

    /** Advances up to numSamples samples, writing each new level, and stops after the one that
        falls idle: returns how many it wrote (0 when already idle). */
    int stepRow (float* levels, int numSamples) noexcept;

    /** How long a sounding envelope takes to reach a new sustain level. */
    static constexpr float sustainGlideSeconds = 0.01f;

    State getState() const noexcept { return state; }
    bool isIdle() const noexcept { return state == State::idle; }
    float getLevel() const noexcept { return level; }
    float getReleaseTime() const noexcept { return releaseTime; }

private:
    static constexpr float endLevel = 0.00004f;

    void glideSustain() noexcept;

    float sampleRate = 44100.0f;
    float attackTime = 0.0114f, decayTime = 0.5014f, sustainLevel = 0.5f;
    float sustainTarget = 0.5f, sustainStep = 0.0f;   // a held sustainLevel moves to the target by the step
    float releaseSetting = 0.1f, releaseTime = 0.1f, curveRatio = 0.1f;
    bool fastKill = false;

    float level = 0.0f;
    State state = State::idle;
    bool gate = false;

    float attackIncrement = 0.0f;
    float decayCoef = 0.0f, releaseCoef = 0.0f;
    float decayBase = 0.0f, releaseBase = 0.0f;
};
