#pragma once

#include "BandPassBank.h"
#include "BandPassPair.h"
#include "LFO.h"
#include "OscillatorBank.h"
#include "SettingGlides.h"
#include "SynthesiserVoice.h"
#include "VoiceEnvelope.h"
#include "VoiceSettings.h"
#include "WaveModOscillator.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** One voice: the wave-modulator oscillator through the envelope and gains, the 2B band-pass
    pair, a DC blocker and the zero-crossing saturator, with a free-running LFO. */
class SynthVoiceMPE : public gin::SynthesiserVoice
{
public:
    SynthVoiceMPE();

    /** Sizes and resets everything for a sample rate; mono turns the glide on. Whatever was
        sounding stops; the next note starts from silence. */
    void prepareVoice (double hostRate, int blockSize, int numChannels, bool mono);

    /** Takes this block's parameter values (the processor calls it before rendering). */
    void applySettings (const VoiceSettings& settings) noexcept;

    /** Pitch-wheel multiplier, 1 at the wheel's centre. */
    void setBendFactor (float factor) noexcept { oscillator.setBendFactor (factor); }

    /** Starts the voice's random sources (level jitter, random LFO wave) over from a seed, so
        that the same playing renders the same samples. */
    void seedRandom (juce::int64 seed) noexcept;

    /** True while a setting or the note's gain glides: the voice then renders on its own,
        sample by sample, rather than side by side with others. */
    bool settingsAreGliding() const noexcept { return glides.isGliding() || noteGainGlide.isSmoothing(); }

    //==============================================================================
    void noteStarted() override;
    void noteStopped (bool allowTailOff) override;
    void legatoRetrigger() override;
    float lastNoteNumber() override { return lastNote; }

    // Per-note expression is not used: bend reaches the voice through setBendFactor.
    void notePressureChanged() override {}
    void notePitchbendChanged() override {}
    void noteTimbreChanged() override {}
    void noteKeyStateChanged() override {}

    void renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;
    void renderNextBlock (juce::AudioBuffer<double>&, int, int) override {}

    //==============================================================================
    const VoiceEnvelope& getEnvelope() const noexcept { return envelope; }
    float getNoteGain() const noexcept { return noteGain; }
    float getGlideFrequency() const noexcept { return glide.getCurrentValue(); }
    bool isGliding() const noexcept { return glide.isSmoothing(); }

private:
    friend class SynthVoiceBank;
    friend class ControlBank;
    friend struct VoiceFaultInjection;   // tests: corrupts a voice's state on purpose

    /** After a piece: a voice whose state is no longer finite (whatever drove it there) falls
        silent and is reset at once, so one note cannot leave the instance broken. */
    void silenceIfNotFinite() noexcept;
    bool stateIsFinite() const noexcept;
    void advanceGlides() noexcept;
    /** A depth gliding to or from 0 counts as heard. */
    static bool heard (float live, float target) noexcept { return live != 0.0f || target != 0.0f; }

    /** What one sample's control leaves for the rest of the chain. */
    struct SampleControl
    {
        float envOut, lfoValue, frequency;
    };

    void setupNote();
    void settleFromSilence() noexcept;
    float widthTarget (float envOut, float lfoValue) const noexcept;
    void beginBlock() noexcept;
    inline SampleControl controlSample() noexcept;   // ticks the LFO itself

    /** Where the LFO has moved the sweep's end: in semitones, and its frequency ratio. */
    struct SweepEnd
    {
        float semitones, ratio;
    };

    float sweepEndSemitones (float lfoValue) const noexcept;
    inline SampleControl controlSample (float lfoValue, SweepEnd sweepEnd) noexcept;
    void lfoAheadIntoPiece (int from, int numSamples, float* lfoValues, float* endSemitones, float* endRatios) noexcept;
    struct Cutoffs
    {
        float low, high;
    };

    /** What the filter mode makes of the envelope and the note frequency, for a block. */
    struct CutoffPlan
    {
        float envelopeScale;
        bool squared;   // the envelope's square moves the cutoffs, not the envelope
        float lowFactor, highFactor;
    };

    inline float amplitude (float oscillatorOut, SampleControl control) const noexcept;
    inline float finishSample (float oscillatorOut, SampleControl control) noexcept;
    float filterSample (float amp, SampleControl control) noexcept;
    CutoffPlan cutoffPlan() const noexcept;
    inline Cutoffs cutoffsFor (const CutoffPlan& mode, SampleControl control) noexcept;   // steps the shift smoother
    inline float finishFiltered (float filtered) noexcept;  // gain, DC blocker, saturator

    static void writeSample (float out, float* const* channels, int numChannels, int i) noexcept
    {
        for (int channel = 0; channel < numChannels; ++channel)
            channels[channel][i] += out;
    }

    // With the oscillator in a bank lane and the block begun (beginBlock): the control of up to
    // numSamples samples into the bank's inputs, until the voice falls silent (the count it
    // played is returned); then the rest of the chain from the bank's output.
    int controlIntoBank (OscillatorBank& bank, int lane, int numSamples) noexcept;
    void finishFromBank (const OscillatorBank& bank, int lane, int numSamples, juce::AudioBuffer<float>& buffer, int startSample) noexcept;

    // The 2B filter fully in and its mix at rest: the band-pass pair may run in a bank with
    // other voices' (filterIntoBank, the bank's run, then SynthVoiceBank finishes the lanes).
    bool filterHeldIn() const noexcept { return ! filterMix.isSmoothing() && filterMix.getCurrentValue() > 0.0f; }
    void filterIntoBank (const OscillatorBank& bank, int lane, int filterLane, int numSamples, BandPassBank& filterBank) noexcept;
    void filterInputsFromBank (const OscillatorBank& bank, int lane, int numSamples, float* lows, float* highs, float* filtered) noexcept;
    void finishFilteredRun (const float* filtered, int numSamples, juce::AudioBuffer<float>& buffer, int startSample) noexcept;
    float saturate (float y) noexcept;

    WaveModOscillator oscillator;
    VoiceEnvelope envelope;
    LFO lfo { 44100.0f };

    // rates: the voice's own in single precision, the host's as given
    float voiceRate = 44100.0f;
    double hostRate = 44100.0;

    // note
    float noteFrequency = 440.0f;
    float lastNote = -1.0f;
    float noteGain = 1.0f;
    float widthVelocityFactor = 1.0f;
    bool legato = false;
    bool glideEnabled = false;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> glide { 440.0f };
    float glideSamples = 0.0f;

    // settings of the current block; the gliding ones where their glides stand
    VoiceSettings settings;
    SettingGlides glides;
    struct LfoDepths
    {
        float pitch = 0.0f, depth2 = 0.0f, mix = 0.0f, gain = 0.0f, shift = 0.0f;
    };

    LfoDepths depthTargets;   // where the LFO's depths glide to
    juce::SmoothedValue<float> noteGainGlide { 1.0f };   // a legato note's gain moves, not steps
    bool lfoOn = false;
    float lastLfoValue = 0.0f;

    // what moves within a block: the rest is set once at its start
    struct BlockPlan
    {
        bool lfoHeard = false;
        bool sweepEndMoves = false, pitchMoves = false, widthMoves = false, mixMoves = false;
        float pitch = 0.0f, widthTarget = 0.0f;
    };

    BlockPlan plan;
    SampleControl bankedControl[OscillatorBank::maxSamples] {};
    float bankedAmps[OscillatorBank::maxSamples] {};

    // 2B filter
    BandPassPair filters;
    juce::SmoothedValue<float> filterMix { 0.0f };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> shiftRatio { 1.0f };
    float filterGain = 1.0f;

    // DC blocker
    float dcX1 = 0.0f, dcY1 = 0.0f, dcCoefficient = 0.0f;

    // saturator: switched only at a downward zero crossing so the change cannot click
    bool saturationOn = false;
    bool wasPositive = false;
    float shapedHistory[2] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthVoiceMPE)
};
