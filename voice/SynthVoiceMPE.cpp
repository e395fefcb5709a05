#include "SynthVoiceMPE.h"

#include "Exp2Rows.h"

#include "common/DspHelpers.h"

#include <algorithm>
#include <cmath>
#include <optional>

SynthVoiceMPE::SynthVoiceMPE()
{
    for (int i = 0; i < 128; ++i)
        settings.keyGainTable[static_cast<size_t> (i)] = 1.0f - static_cast<float> (i) / 127.0f;
}

void SynthVoiceMPE::prepareVoice (double newHostRate, int blockSize, int numChannels, bool mono)
{
    hostRate = newHostRate;
    voiceRate = static_cast<float> (newHostRate);

    envelope.setSampleRate (voiceRate);
    envelope.recompute();
    oscillator.setSampleRate (voiceRate);

    dcCoefficient = 1.0f - 250.0f / voiceRate;
    lfo.setSampleRate (voiceRate);

    glideEnabled = mono;
    glide.reset (hostRate, 0.04);
    glides.prepare (hostRate);
    noteGainGlide.reset (hostRate, 0.005);

    shiftRatio.reset (hostRate, 0.01);
    filterMix.reset (hostRate, 0.01);

    oscillator.setOversampled (true);

    juce::ignoreUnused (blockSize, numChannels);
    filters.setSampleRate (voiceRate);
    filters.setResonance (2.8284271f);

    for (int i = 0; i < 128; ++i)
        settings.keyGainTable[static_cast<size_t> (i)] = 1.0f - static_cast<float> (i) / 127.0f;

    // Whatever sounded before the prepare is gone: the next note starts from silence.
    envelope.reset();
    settleFromSilence();
}

void SynthVoiceMPE::applySettings (const VoiceSettings& newSettings) noexcept
{
    settings = newSettings;
    glides.retarget (newSettings, settings);
    depthTargets = { newSettings.pitchDepth, newSettings.depth2, newSettings.mixDepth, newSettings.gainDepth, newSettings.shiftDepth };

    if (envelope.isIdle())
        glides.settle (settings);

    // Width, pitch, the sweep's end and the mix belong to the per-sample control (which the LFO
    // may move): written here they would step back to the knob at every block's start.
    oscillator.setOversampled (settings.oversampled);
    oscillator.setTrackingMode (settings.trackingMode);

    const auto time = settings.sweepTime;
    oscillator.setSweepIncrement (1.0f / (time * time * time * oscillator.getBaseRate() * 6.3f + 512.0f));
    oscillator.setNoise (settings.noiseOn, settings.noiseLevel);
    oscillator.setBeat (settings.beat);

    const auto envelopeChanged = envelope.setParameters (settings.attack, settings.decay, settings.sustain,
                                                         settings.release, settings.fastEnvelope);

    // Only when a setting moved: the attack step depends on the level reached, so working it
    // out again every block would make the attack's length depend on the host's block size. A
    // silent envelope works out its rates at the next note-on anyway.
    if ((envelope.setFastKill (fastKill) || envelopeChanged) && ! envelope.isIdle())
        envelope.recompute();

    filterGain = settings.filterMode != 0 ? 2.0f : 1.0f;

    filterMix.setTargetValue (settings.filterMode > 0 ? 1.0f : 0.0f);
    shiftRatio.setTargetValue (settings.shiftRatio);

    filters.setResonance (settings.resonance);

    lfoOn = settings.lfoWave > 0;

    if (lfoOn)
        lfo.setWave (std::min (settings.lfoWave, 4));

    lfo.setRate (settings.lfoRate);

    const auto glideSeconds = settings.glideTime * 0.001;

    if (! glide.isSmoothing())
        glide.reset (hostRate, glideSeconds);

    glideSamples = std::floor (static_cast<float> (glideSeconds) * voiceRate);
}

//==============================================================================
void SynthVoiceMPE::setupNote()
{
    const auto note = currentlyPlayingNote;

    if (! (note.midiChannel >= 1 && note.midiChannel <= 16 && note.initialNote < 128))
        return;

    const auto noteNumber = static_cast<int> (note.initialNote);
    noteFrequency = static_cast<float> (440.0 * std::pow (2.0, (noteNumber - 69) / 12.0));

    if (glideEnabled && legato)
    {
        if (! juce::approximatelyEqual (noteFrequency, glide.getTargetValue()))
            glide.setTargetValue (noteFrequency);

        // A legato step of an octave skips the whole ramp; smaller steps glide the rest.
        const auto skipped = static_cast<int> (std::abs (lastNote - static_cast<float> (noteNumber)) / 12.0f * glideSamples * 2.0f);
        juce::ignoreUnused (glide.skip (skipped));
    }
    else if (glideEnabled)
    {
        // A fresh (not legato) note starts at its own pitch, also while a glide still runs.
        glide.setCurrentAndTargetValue (noteFrequency);
    }

    const auto velocity = static_cast<float> (note.noteOnVelocity.as14BitInt()) / 16383.0f;
    const auto sensitivity = settings.velocitySensitivity;
    const auto gain = (velocity * velocity * sensitivity + 1.0f - sensitivity) * settings.keyGainTable[static_cast<size_t> (noteNumber)];
    widthVelocityFactor = settings.velocityToWidth ? velocity : 1.0f;

    // A legato note takes over a sounding voice: its gain moves there rather than stepping.
    if (legato)
    {
        noteGainGlide.setTargetValue (gain);
    }
    else
    {
        noteGainGlide.setCurrentAndTargetValue (gain);
        noteGain = gain;
    }

    lastNote = static_cast<float> (noteNumber);
}

void SynthVoiceMPE::noteStarted()
{
    legato = false;
    fastKill = false;
    envelope.setFastKill (false);
    setupNote();
    envelope.noteOn();
    oscillator.restart();
    settleFromSilence();
}

void SynthVoiceMPE::settleFromSilence() noexcept
{
    // A note that starts from silence has nothing to glide, ramp or filter from: every state
    // that follows the sound starts where this note's first sample would have it, so a voice's
    // first note sounds like any later one, whatever played or was set while it was silent.
    glides.settle (settings);
    oscillator.setNoise (settings.noiseOn, settings.noiseLevel);
    filters.setResonance (settings.resonance);
    oscillator.settleWidth (widthTarget (envelope.getLevel(), lastLfoValue));
    filterMix.setCurrentAndTargetValue (filterMix.getTargetValue());
    shiftRatio.setCurrentAndTargetValue (shiftRatio.getTargetValue());

    filters.reset();
    dcX1 = dcY1 = 0.0f;

    // The switch waits for a zero crossing only while the voice sounds.
    saturationOn = settings.saturation;
    wasPositive = false;
    shapedHistory[0] = shapedHistory[1] = 0.0f;
}

inline float SynthVoiceMPE::widthTarget (float envOut, float lfoValue) const noexcept
{
    const auto widthLfo = lfoOn && ! settings.depth2ToPitch ? 1.0f + settings.depth2 * lfoValue : 1.0f;
    const auto width = settings.widthKnob * (1.0f + settings.envelopeToWidth * envOut) * widthLfo * widthVelocityFactor;
    return std::clamp (width * width, 0.0f, 1.0f);
}

void SynthVoiceMPE::legatoRetrigger()
{
    legato = true;
    setupNote();
    envelope.noteOn();
    legato = false;
}

void SynthVoiceMPE::noteStopped (bool allowTailOff)
{
    envelope.setFastKill (fastKill);
    envelope.noteOff();

    if (! allowTailOff)
    {
        // Cut off: it falls silent at once, and its next note starts from silence.
        fastKill = true;
        envelope.reset();
        clearCurrentNote();
    }
}

//==============================================================================
void SynthVoiceMPE::renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const auto numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();
    beginBlock();

    int i = startSample;

    for (; i < startSample + numSamples; ++i)
    {
        if (envelope.isIdle())
        {
            clearCurrentNote();
            break;
        }

        if (settingsAreGliding())
            advanceGlides();

        const auto control = controlSample();
        writeSample (finishSample (oscillator.tick(), control), channels, numChannels, i);
    }

    // A silent LFO keeps running in time with the samples this voice played.
    if (! plan.lfoHeard)
        lfo.skip (i - startSample);

    silenceIfNotFinite();
}

void SynthVoiceMPE::advanceGlides() noexcept
{
    glides.advance (settings);
    noteGain = noteGainGlide.getNextValue();
    oscillator.setNoise (settings.noiseOn, settings.noiseLevel);
    filters.setResonance (settings.resonance);

    if (! plan.mixMoves)
        oscillator.setMix (std::clamp (settings.baseMix, 0.0f, 1.0f));
}

void SynthVoiceMPE::seedRandom (juce::int64 seed) noexcept
{
    oscillator.seedJitter (seed);
    lfo.setSeed (seed ^ 0x5eedL);
}

bool SynthVoiceMPE::stateIsFinite() const noexcept
{
    // x - x is 0 for a finite x and not a number otherwise: one sum tells for all
    const auto finiteSum = [] (auto... x) { return ((x - x) + ...) == 0; };
    return oscillator.stateIsFinite() && filters.stateIsFinite()
        && finiteSum (dcX1, dcY1, shapedHistory[0], shapedHistory[1], envelope.getLevel());
}

void SynthVoiceMPE::silenceIfNotFinite() noexcept
{
    if (! isActive() || stateIsFinite())
        return;

    envelope.reset();
    oscillator.restart();
    settleFromSilence();
    clearCurrentNote();
}

SynthVoiceMPE::CutoffPlan SynthVoiceMPE::cutoffPlan() const noexcept
{
    const auto e = settings.envelopeToFilter;

    switch (settings.filterMode)
    {
        case 1:  return { e,        false, 0.74915355f,    2.0f };
        case 2:  return { 2.0f * e, false, 0.74915355f,    1.3348398f };
        case 3:  return { 4.0f * e, true,  0.66741992708f, 1.4983071f };
        default: return { 2.0f * e, false, 0.5f,           2.0f };
    }
}

inline SynthVoiceMPE::Cutoffs SynthVoiceMPE::cutoffsFor (const CutoffPlan& mode, SampleControl control) noexcept
{
    const auto envOut = control.envOut;
    const auto base = control.frequency * (1.0f + mode.envelopeScale * envOut * (mode.squared ? envOut : 1.0f));
    const auto shift = shiftRatio.getNextValue() * (1.0f + control.lfoValue * settings.shiftDepth);
    const auto nyquistLimit = voiceRate * 0.5f - 10.0f;
    const auto limit = [nyquistLimit] (float cutoff) { return std::max (std::min (cutoff, nyquistLimit), 20.0f); };

    return { limit (base * mode.lowFactor * shift), limit (base * mode.highFactor * shift) };
}

int SynthVoiceMPE::controlIntoBank (OscillatorBank& bank, int lane, int numSamples) noexcept
{
    int i = 0;

    // A held note whose sweep is over, with nothing moving it: only the envelope steps.
    const auto noteHz = glideEnabled ? glide.getTargetValue() : noteFrequency;
    const auto steady = ! plan.lfoHeard && ! plan.widthMoves && ! plan.pitchMoves && ! plan.mixMoves
                     && ! (glideEnabled && glide.isSmoothing()) && oscillator.holdsStill (noteHz, plan.pitch, plan.widthTarget);

    if (steady)
    {
        auto inputs = oscillator.nextStepInputs();
        const auto frequency = oscillator.getFrequency();

        for (; i < numSamples && ! envelope.isIdle(); ++i)
        {
            if (i > 0)
                inputs.jitter = oscillator.drawJitter();

            bankedControl[i] = { envelope.step(), 0.0f, frequency };
            bank.setInputs (lane, i, inputs);
        }
    }

    // The generators' sines of the piece worked out together afterwards, not one chain a sample.
    const auto movingFrom = i;
    const auto moving = i < numSamples && ! envelope.isIdle();

    if (moving)
        oscillator.setSinesLater (true);

    // The LFO's values of the piece (and the sweep ends they give) are worked out ahead, so
    // the sweep ends' exp2 run a row at a time; the LFO is put back if the voice falls silent.
    float lfoValues[OscillatorBank::maxSamples] {};
    float endSemitones[OscillatorBank::maxSamples] {}, endRatios[OscillatorBank::maxSamples] {};
    std::optional<LFO> lfoAtStart;   // copied only when it runs ahead

    if (moving && plan.lfoHeard)
    {
        lfoAtStart.emplace (lfo);
        lfoAheadIntoPiece (i, numSamples, lfoValues, endSemitones, endRatios);
    }

    for (; i < numSamples && ! envelope.isIdle(); ++i)
    {
        bankedControl[i] = controlSample (lfoValues[i], { endSemitones[i], endRatios[i] });
        bank.setInputs (lane, i, oscillator.nextStepInputs());
    }

    if (moving)
    {
        oscillator.setSinesLater (false);
        bank.incrementsFromHalfSteps (lane, movingFrom, i);

        if (lfoAtStart.has_value() && i < numSamples)
        {
            lfo = *lfoAtStart;

            for (int k = movingFrom; k < i; ++k)
                lfo.tick();
        }
    }

    if (! plan.lfoHeard)
        lfo.skip (i);

    return i;
}

void SynthVoiceMPE::finishFromBank (const OscillatorBank& bank, int lane, int numSamples,
                                    juce::AudioBuffer<float>& buffer, int startSample) noexcept
{
    if (! filterHeldIn())
    {
        const auto numChannels = buffer.getNumChannels();
        auto* const* channels = buffer.getArrayOfWritePointers();

        for (int i = 0; i < numSamples; ++i)
            writeSample (finishSample (bank.getOutput (lane, i), bankedControl[i]), channels, numChannels, startSample + i);

        return;
    }

    static_assert (OscillatorBank::maxSamples <= BandPassPair::maxRun);
    float filtered[OscillatorBank::maxSamples], lows[OscillatorBank::maxSamples], highs[OscillatorBank::maxSamples];
    filterInputsFromBank (bank, lane, numSamples, lows, highs, filtered);
    filters.processRun (lows, highs, filtered, numSamples);
    finishFilteredRun (filtered, numSamples, buffer, startSample);
}

void SynthVoiceMPE::filterInputsFromBank (const OscillatorBank& bank, int lane, int numSamples,
                                          float* lows, float* highs, float* filtered) noexcept
{
    // The filter fully in, its mix at rest: the cutoffs of the whole piece first, so their
    // coefficients can be worked out together.
    const auto mode = cutoffPlan();

    for (int i = 0; i < numSamples; ++i)
    {
        bankedAmps[i] = amplitude (bank.getOutput (lane, i), bankedControl[i]);
        filtered[i] = bankedAmps[i] * 1.2f;
        const auto cutoffs = cutoffsFor (mode, bankedControl[i]);
        lows[i] = cutoffs.low;
        highs[i] = cutoffs.high;
    }
}

void SynthVoiceMPE::finishFilteredRun (const float* filtered, int numSamples, juce::AudioBuffer<float>& buffer,
                                       int startSample) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();
    const auto m = filterMix.getCurrentValue();

    for (int i = 0; i < numSamples; ++i)
        writeSample (finishFiltered (bankedAmps[i] * (1.0f - m) + 0.5f * filtered[i] * m), channels, numChannels, startSample + i);
}

void SynthVoiceMPE::filterIntoBank (const OscillatorBank& bank, int lane, int filterLane, int numSamples,
                                    BandPassBank& filterBank) noexcept
{
    float filtered[OscillatorBank::maxSamples], lows[OscillatorBank::maxSamples], highs[OscillatorBank::maxSamples];
    filterInputsFromBank (bank, lane, numSamples, lows, highs, filtered);
    filterBank.load (filterLane, filters);

    for (int i = 0; i < numSamples; ++i)
        filterBank.setSample (filterLane, i, lows[i], highs[i], filtered[i]);
}

void SynthVoiceMPE::beginBlock() noexcept
{
    // With every depth 0 the LFO's value reaches nothing: its wave need not be read.
    const auto& to = depthTargets;
    const auto depth2Heard = heard (settings.depth2, to.depth2);
    plan.lfoHeard = lfoOn || heard (settings.pitchDepth, to.pitch) || depth2Heard || heard (settings.mixDepth, to.mix)
                 || heard (settings.gainDepth, to.gain) || heard (settings.shiftDepth, to.shift);
    plan.sweepEndMoves = plan.lfoHeard && heard (settings.pitchDepth, to.pitch);
    plan.pitchMoves = lfoOn && settings.depth2ToPitch;
    plan.widthMoves = settings.envelopeToWidth != 0.0f || (lfoOn && ! settings.depth2ToPitch && depth2Heard);
    plan.mixMoves = plan.lfoHeard && heard (settings.mixDepth, to.mix);

    // What holds still is set once; a depth of 0 makes its factor exactly 1, as per sample. What
    // moves keeps the last sample's value: the sweep's end reaches the frequency a sample late.
    plan.pitch = std::clamp (settings.pitchKnob, 0.0f, 1.0f);
    plan.widthTarget = widthTarget (0.0f, 0.0f);

    // The per-sample control owns the sweep's end while the LFO moves it: only its start here.
    if (plan.sweepEndMoves)
        oscillator.setSweepStart ((2.0f * settings.sweepStart - 1.0f) * 36.0f);
    else
        oscillator.setSweep ((2.0f * settings.sweepStart - 1.0f) * 36.0f, (2.0f * settings.sweepEnd - 1.0f) * 36.0f);

    if (! plan.mixMoves)
        oscillator.setMix (std::clamp (settings.baseMix, 0.0f, 1.0f));

    // A pitch the LFO does not move is the knob's from the block's first sample on.
    if (! plan.pitchMoves)
        oscillator.setPitch (plan.pitch);
}

inline float SynthVoiceMPE::sweepEndSemitones (float lfoValue) const noexcept
{
    const auto end = std::clamp ((1.0f + settings.pitchDepth * lfoValue) * settings.sweepEnd, 0.0f, 1.0f);
    return (2.0f * end - 1.0f) * 36.0f;
}

void SynthVoiceMPE::lfoAheadIntoPiece (int from, int numSamples, float* lfoValues, float* endSemitones, float* endRatios) noexcept
{
    lfo.tickRow (lfoValues + from, numSamples - from);

    if (! plan.sweepEndMoves)
        return;

    float exponents[OscillatorBank::maxSamples];

    for (int k = from; k < numSamples; ++k)
    {
        endSemitones[k] = sweepEndSemitones (lfoValues[k]);
        exponents[k] = endSemitones[k] / 12.0f;
    }

    exp2Rows::apply (exponents + from, endRatios + from, numSamples - from);
}

inline SynthVoiceMPE::SampleControl SynthVoiceMPE::controlSample() noexcept
{
    const auto lfoValue = plan.lfoHeard ? lfo.tick() : 0.0f;
    auto sweepEnd = SweepEnd {};

    if (plan.sweepEndMoves)
    {
        sweepEnd.semitones = sweepEndSemitones (lfoValue);
        sweepEnd.ratio = exp2Rows::of (sweepEnd.semitones / 12.0f);
    }

    return controlSample (lfoValue, sweepEnd);
}

inline SynthVoiceMPE::SampleControl SynthVoiceMPE::controlSample (float lfoValue, SweepEnd sweepEnd) noexcept
{
    oscillator.setFrequency (glideEnabled ? glide.getNextValue() : noteFrequency);

    if (plan.lfoHeard)
        lastLfoValue = lfoValue;

    const auto envOut = envelope.step();

    // the LFO moves the sweep's end, the pitch or the width, and the mix
    if (plan.sweepEndMoves)
        oscillator.setSweep ((2.0f * settings.sweepStart - 1.0f) * 36.0f, sweepEnd.semitones, sweepEnd.ratio);

    auto pitch = plan.pitch;

    if (plan.pitchMoves)
        pitch = std::clamp (settings.pitchKnob + lfoValue * settings.depth2 * (lfoValue > 0.0f ? 1.0f - settings.pitchKnob : settings.pitchKnob), 0.0f, 1.0f);

    oscillator.updatePitchAndWidth (pitch, plan.widthMoves ? widthTarget (envOut, lfoValue) : plan.widthTarget);

    if (plan.mixMoves)
        oscillator.setMix (std::clamp ((1.0f - settings.mixDepth * lfoValue) * settings.baseMix, 0.0f, 1.0f));

    return { envOut, lfoValue, oscillator.getFrequency() };
}

inline float SynthVoiceMPE::amplitude (float oscillatorOut, SampleControl control) const noexcept
{
    return oscillatorOut * control.envOut * settings.voiceGain * noteGain * (1.0f + control.lfoValue * settings.gainDepth);
}

inline float SynthVoiceMPE::finishSample (float oscillatorOut, SampleControl control) noexcept
{
    return finishFiltered (filterSample (amplitude (oscillatorOut, control), control));
}

inline float SynthVoiceMPE::finishFiltered (float filtered) noexcept
{
    const auto amp = filtered * filterGain;
    const auto y = flushDenormal (amp - dcX1 + dcCoefficient * dcY1);
    dcX1 = amp;
    dcY1 = y;

    return saturate (y);
}

float SynthVoiceMPE::filterSample (float amp, SampleControl control) noexcept
{
    const auto m = filterMix.getNextValue();

    if (! (m > 0.0f))
        return amp;

    const auto [low, high] = cutoffsFor (cutoffPlan(), control);
    filters.setCutoffs (low, high);
    return amp * (1.0f - m) + 0.5f * filters.process (amp * 1.2f) * m;
}

float SynthVoiceMPE::saturate (float y) noexcept
{
    if (y <= 0.0f && wasPositive)
        saturationOn = settings.saturation;

    wasPositive = y > 0.0f;

    if (! saturationOn)
        return y;

    const auto x = 2.9f * y;
    float shaped;

    if (x < -1.0f)
        shaped = -0.855f;
    else if (x > 1.0f)
        shaped = 0.855f;
    else
        shaped = x - 0.145f * x * x * x * x * x * x * x;

    const auto out = shaped - 0.5f * shapedHistory[1];
    shapedHistory[1] = shapedHistory[0];
    shapedHistory[0] = shaped;
    return out;
}
