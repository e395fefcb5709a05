#pragma once

#include "QuadratureSine.h"

/** The voice's sound source. A carrier sine at the note's pitch is tracked and held under the
    gate of a modulating sine (or of a pulse clock), and the held signal is crossfaded with the
    gate itself; then level jitter, a pitch sweep, optional 4x oversampling and a two-stage
    lowpass.

    Tracking modes: 0 the modulator runs at a fixed 10 Hz .. 16 kHz, 1 it follows the note
    within ±1 octave, 2 it follows the note by a ratio from the modulator ratio table. With
    mode 1, width 0, mix 0 and no noise the output is a plain sine at the note's pitch.

    Audio thread only once prepared: nothing here allocates, locks or blocks. */
class WaveModOscillator
{
public:
    /** Rates for 48000 Hz, ratio 2000, width 1, pitch 1, mode 0, generators at cos 1, sin 0. */
    WaveModOscillator();

    /** Host rate in Hz; anything below 16000 (or not a number) runs as 16000. Sets the run rate,
        the lowpass corner (14 kHz at the host rate, 19 kHz when oversampled) and the 20 Hz width
        smoother, then recomputes ratio and widthTerm. */
    void setSampleRate (float rate);

    /** Four internal steps per output sample when on; a change reapplies the current base rate. */
    void setOversampled (bool shouldOversample);

    /** 0 fixed, 1 semitones, 2 ratio table; out-of-range values are clamped. */
    void setTrackingMode (int mode);

    /** Modulator pitch 0..1 (clamped); its meaning depends on the tracking mode. */
    void setPitch (float newPitch) noexcept
    {
        newPitch = clampUnit (newPitch);

        if (newPitch != pitch || ! ratioCurrent)
            pitchChanged (newPitch);
    }

    /** Width 0..1 (clamped), already squared by the caller. Sets the width directly, bypassing
        the smoother; the per-sample update smooths from its own state. */
    void setWidth (float newWidth) noexcept
    {
        newWidth = clampUnit (newWidth);

        if (newWidth != width)
            widthChanged (newWidth);
    }

    /** Detuning of the modulator against the note ("Beating"), about ±0.005. */
    void setBeat (float newBeat) noexcept
    {
        ratesCurrent = ratesCurrent && newBeat == beat;
        beat = newBeat;
    }

    /** Random level jitter of n = level × (0.5 .. 1) per output sample when on. */
    void setNoise (bool on, float level) noexcept
    {
        ratesCurrent = ratesCurrent && on == noiseOn;
        noiseOn = on;
        noiseLevel = level;
    }

    /** Equal-power crossfade 0..1 (clamped): 0 the held signal only, 1 the gate only. */
    void setMix (float newMix) noexcept
    {
        newMix = clampUnit (newMix);

        if (newMix != mix)
            mixChanged (newMix);
    }

    /** Pitch sweep from start to end, in semitones (±36). */
    void setSweep (float newStartSemitones, float newEndSemitones) noexcept
    {
        startSemitones = newStartSemitones;

        // The voice moves the end every sample while the LFO drives it; the pow only when it moved.
        if (newEndSemitones != endSemitones)
            sweepEndChanged (newEndSemitones);
    }

    /** The sweep's start alone, while the per-sample control owns its end. */
    void setSweepStart (float newStartSemitones) noexcept { startSemitones = newStartSemitones; }

    /** As above, with the end's frequency ratio, exp2 (end / 12), already worked out (exp2Rows). */
    void setSweep (float newStartSemitones, float newEndSemitones, float newEndRatio) noexcept
    {
        startSemitones = newStartSemitones;
        endSemitones = newEndSemitones;
        endRatio = newEndRatio;
    }

    /** Sweep progress per output sample, 1 / (samples the sweep lasts). */
    void setSweepIncrement (float increment) noexcept      { sweepIncrement = increment; }

    /** Pitch-wheel frequency factor, 1 at the centre. */
    void setBendFactor (float factor) noexcept
    {
        ratesCurrent = ratesCurrent && factor == bendFactor;
        bendFactor = factor;
    }

    /** Note start: clears the held value, pulse clock, sweep and lowpass, and restarts both sines. */
    void restart() noexcept;

    /** Starts the level jitter's random source over from a seed. */
    void seedJitter (juce::int64 seed) noexcept { jitterSource.setSeed (seed); }

    /** False once a sine, the held value or the lowpass has left the finite numbers. */
    bool stateIsFinite() const noexcept;

    /** Once per output sample before tick(): advances the sweep and sets the generator steps
        for this note frequency in Hz (below 1 Hz plays 1 Hz). */
    void setFrequency (float noteHz) noexcept
    {
        const auto sweep = sweepPosition <= 1.0f ? advanceSweep() : endRatio;

        // A held note sets the same frequency every sample: the rates only when an input moved.
        if (! (ratesCurrent && noteHz == ratesNoteHz && sweep == ratesSweep))
            setGeneratorRates (noteHz, sweep);
    }

    /** Per sample, after the envelope step: applies the 20 Hz width smoother towards widthTarget
        (already clamped and squared by the caller), stores pitch, and recomputes ratio and widthTerm. */
    void updatePitchAndWidth (float newPitch, float widthTarget) noexcept
    {
        const auto target = clampUnit (widthTarget);

        // Once the smoother stands still at this target it stays there: no need to run it.
        if (target != settledWidthTarget)
        {
            const auto next = flushDenormal ((1.0 - widthSmoothCoef) * static_cast<double> (target)
                                             + widthSmoothCoef * smoothedWidth);
            settledWidthTarget = next == smoothedWidth ? target : -1.0f;
            smoothedWidth = next;
        }

        setPitch (newPitch);
        setWidth (static_cast<float> (smoothedWidth));
    }

    /** Starts the width smoother at its target (clamped), for a note that starts from silence. */
    void settleWidth (float target) noexcept
    {
        smoothedWidth = clampUnit (target);
        settledWidthTarget = -1.0f;
        setWidth (static_cast<float> (smoothedWidth));
    }

    /** One output sample. */
    float tick() noexcept;

    /** What one output sample's steps take; the oscillator bank steps several voices with it. */
    struct StepInputs
    {
        double carrierIncrement, modulatorIncrement;
        float periodSamples, widthTerm, heldGain, gateGain, gateLevel, gateModDepth, jitter;
    };

    /** The inputs of this output sample, jitter drawn: what tick() would take, for the bank. */
    StepInputs nextStepInputs() noexcept
    {
        return { sinesLater ? carrier.getHalfStep() : carrier.getIncrement(),
                 sinesLater ? modulator.getHalfStep() : modulator.getIncrement(), periodSamples, widthTerm,
                 heldGain, gateGain, gateLevel, gateModDepth, nextJitter() };
    }

    /** While on, the generator rates leave their sines for later: nextStepInputs() then gives
        the generators' half steps in place of their increments, which
        QuadratureSine::incrementFor() turns into them. Switching it off settles the increments. */
    void setSinesLater (bool later) noexcept
    {
        sinesLater = later;

        if (! later)
        {
            carrier.settle();
            modulator.settle();
        }
    }

    bool followsNote() const noexcept                      { return trackingMode == 1; }

    /** True when setFrequency (noteHz) and updatePitchAndWidth (pitch, widthTarget) would
        change nothing: the sweep is over, the rates are those of noteHz, pitch and width stand
        still. Then every sample's step inputs are the same but for the jitter. */
    bool holdsStill (float noteHz, float newPitch, float widthTarget) const noexcept
    {
        return sweepPosition > 1.0f && ratesCurrent && noteHz == ratesNoteHz && endRatio == ratesSweep
            && clampUnit (widthTarget) == settledWidthTarget && clampUnit (newPitch) == pitch && ratioCurrent
            && static_cast<float> (smoothedWidth) == width;
    }

    /** This output sample's jitter (0 without noise), for step inputs that otherwise hold still. */
    float drawJitter() noexcept                            { return nextJitter(); }
    double getLowpassCoef() const noexcept                 { return lowpassCoef; }

    /** Fundamental played this sample in Hz, after sweep and bend (before the generator cap). */
    float getFrequency() const noexcept                    { return frequency; }
    float getBaseRate() const noexcept                     { return baseRate; }
    bool isOversampled() const noexcept                    { return oversampled; }

    /** Base rate × 4 when oversampled, else the base rate. */
    float getRunRate() const noexcept                      { return runRate; }
    /** Modulator ratio, or the modulator frequency in Hz in mode 0. */
    float getRatio() const noexcept                        { return ratio; }
    float getWidthTerm() const noexcept                    { return widthTerm; }
    /** The width in use: the smoothed one once updatePitchAndWidth() runs. */
    float getWidth() const noexcept                        { return width; }
    int getTrackingMode() const noexcept                   { return trackingMode; }

private:
    // Not a number counts as 0, so a bad modulation value cannot poison the smoother for good.
    static float clampUnit (float value) noexcept
    {
        return value >= 0.0f ? (value <= 1.0f ? value : 1.0f) : 0.0f;
    }

    // The per-sample setters above stay inline; what they do only on a change lives out of line.
    void pitchChanged (float newPitch) noexcept;
    void widthChanged (float newWidth) noexcept;
    void mixChanged (float newMix) noexcept;
    void sweepEndChanged (float newEndSemitones) noexcept;
    float advanceSweep() noexcept;
    void setGeneratorRates (float noteHz, float sweep) noexcept;

    template <bool followsNote, int numSteps>
    float runSteps (float jitter) noexcept;
    // Without noise (the usual case) no call: the caller keeps its values in registers.
    float nextJitter() noexcept { return noiseOn ? noiseJitter() : 0.0f; }
    float noiseJitter() noexcept;

    friend class OscillatorBank;
    friend class ControlBank;

    void applyRates() noexcept;
    void updateRatio() noexcept;
    void updateWidthTerm() noexcept;
    void updateGateLevels() noexcept;
    void updateMixGains() noexcept;

    float baseRate = 48000.0f;
    bool oversampled = false;
    int subSteps = 1;
    float runRate = 48000.0f;
    double effectiveRate = 48000.0;

    int trackingMode = 0;
    float pitch = 1.0f;
    float width = 1.0f;
    float ratio = 2000.0f;
    bool ratioCurrent = false;   // false until ratio matches mode and pitch
    float widthTerm = 0.05f;
    float beat = 0.0f;

    float mix = 0.0f;
    float heldGain = 1.0f;       // sin ((1 − mix) π/2)
    float gateGain = 0.0f;       // sin (mix π/2)
    float gateLevel = 1.0f;      // sin (kw π/2), modes 0 and 2
    float gateModDepth = 0.0f;   // sin ((1 − kw) π/2), modes 0 and 2
    bool gateLevelsCurrent = false;

    bool noiseOn = false;
    float noiseLevel = 0.0f;

    float startSemitones = 0.0f;
    float endSemitones = 0.0f;
    float endRatio = 1.0f;
    float sweepIncrement = 0.0f;
    float sweepPosition = 0.0f;
    float bendFactor = 1.0f;

    bool sinesLater = false;
    bool ratesCurrent = false;   // false until the generator rates match the inputs below
    float ratesNoteHz = 0.0f;
    float ratesSweep = 0.0f;

    float frequency = 0.0f;
    float periodSamples = 1.0f;  // run-rate samples per pulse-clock period
    float count = 0.0f;
    float heldValue = 0.0f;

    double lowpassCoef = 0.0;
    double lp1 = 0.0;
    double lp2 = 0.0;
    double widthSmoothCoef = 0.0;
    double smoothedWidth = 1.0;
    float settledWidthTarget = -1.0f;  // the target the smoother stands still at; −1 while it moves

    QuadratureSine modulator;
    QuadratureSine carrier;
    juce::Random jitterSource { 1 };   // the oscillator's own: no lock, nothing shared between voices
};
