/*
 * Works out the per-sample control of up to eight voices side by side and hands it to the
 * oscillator bank. choose() picks the voices whose pitch holds still and whose LFO is heard. run()
 * then calls load() on each chosen voice, which steps that voice's envelope, LFO and jitter into
 * rows and copies its oscillator values into ControlBankRows. It points those rows at the bank's
 * own rows and hands them to an AVX-512, AVX2 or SSE2 kernel. Finally store() writes each lane's
 * per-sample control and end state back into its voice.
 */
#include "ControlBank.h"

#include <algorithm>

// The lanes here must match the oscillator bank's lanes, and the rows must hold at least as many
// samples as the bank runs.
static_assert (ControlBankRows::lanes == OscillatorBank::lanes && ControlBankRows::maxSamples >= OscillatorBank::maxSamples);

int ControlBank::choose (SynthVoiceMPE* const* group, int count, bool* takes) noexcept
{
    const SynthVoiceMPE* first = nullptr;
    int taken = 0;

    for (int lane = 0; lane < count; ++lane)
    {
        auto& voice = *group[lane];
        const auto& plan = voice.plan;
        const auto& osc = voice.oscillator;

        // a voice still sweeping or gliding, or with the LFO on its modulator's pitch, goes alone
        const auto stillPitch = ! plan.pitchMoves && ! (voice.glideEnabled && voice.glide.isSmoothing())
                             && osc.ratioCurrent && WaveModOscillator::clampUnit (plan.pitch) == osc.pitch;
        takes[lane] = stillPitch && plan.lfoHeard && osc.sweepPosition > 1.0f;

        // The first taken voice is the reference the later lanes are compared with; it also passes
        // the comparison with itself.
        if (takes[lane] && first == nullptr)
            first = &voice;

        // the lanes share what moves (they always do, as all voices take the same settings)
        if (takes[lane])
            takes[lane] = plan.sweepEndMoves == first->plan.sweepEndMoves && plan.widthMoves == first->plan.widthMoves
                       && plan.mixMoves == first->plan.mixMoves && osc.trackingMode == first->oscillator.trackingMode
                       && osc.noiseOn == first->oscillator.noiseOn
                       && (voice.lfoOn && ! voice.settings.depth2ToPitch) == (first->lfoOn && ! first->settings.depth2ToPitch);

        // A lane that fails the comparison is dropped, but the reference stays.
        taken += takes[lane] ? 1 : 0;
    }

    return taken;
}

int ControlBank::run (SynthVoiceMPE* const* group, int count, const bool* takes, OscillatorBank& bank, int numSamples,
                      int* played) noexcept
{
    // Lanes without a voice taken here hold zeros throughout: silent, and nothing of theirs is
    // kept (a voice's own control fills its lane's rows afterwards).
    rows = {};
    int longest = 0;
    const SynthVoiceMPE* first = nullptr;

    // Loops over every lane, not just the first count, so lanes past the group are zeroed too.
    for (int lane = 0; lane < lanes; ++lane)
    {
        if (lane < count && takes[lane])
        {
            load (lane, *group[lane], numSamples);
            played[lane] = rows.played[lane];
            longest = std::max (longest, played[lane]);
            // The first chosen voice supplies the shared flags below; choose() made them equal in
            // every taken lane.
            first = first == nullptr ? group[lane] : first;
        }
        else
        {
            for (auto* row : { lfoValues[lane], envelopeLevels[lane], jitters[lane] })
                std::fill (row, row + numSamples, 0.0f);
        }
    }

    // With no voice chosen, no kernel runs and the bank's rows are not touched.
    if (first == nullptr)
        return 0;

    rows.trackingMode = first->oscillator.trackingMode;
    rows.noiseOn = first->oscillator.noiseOn;
    rows.sweepEndMoves = first->plan.sweepEndMoves;
    rows.widthMoves = first->plan.widthMoves;
    rows.mixMoves = first->plan.mixMoves;
    rows.widthLfoOn = first->lfoOn && ! first->settings.depth2ToPitch;
    // The kernel reads this object's rows and writes straight into the bank's rows, so the bank
    // needs no copy afterwards.
    rows.lfo = lfoValues;
    rows.envelope = envelopeLevels;
    rows.noise = jitters;
    rows.frequency = frequencies;
    rows.carrierIncrement = bank.carrierIncrement;
    rows.modulatorIncrement = bank.modulatorIncrement;
    rows.periodSamples = bank.periodSamples;
    rows.widthTerm = bank.widthTerm;
    rows.heldGainRow = bank.heldGain;
    rows.gateGainRow = bank.gateGain;
    rows.gateLevelRow = bank.gateLevel;
    rows.gateModDepthRow = bank.gateModDepth;
    rows.jitterRow = bank.jitter;

    // The kernel's width comes from the bank: for example, 8 lanes a step takes the AVX-512
    // kernel. The kernel runs only the longest lane's played count.
    if (bank.lanesPerStepFor (count) == 8)
        runControlBankAvx512 (rows, longest, count);
    else if (bank.lanesPerStepFor (count) == 4)
        runControlBankAvx2 (rows, longest, count);
    else
        runControlBankSse2 (rows, longest, count);

    for (int lane = 0; lane < count; ++lane)
        if (takes[lane])
            store (*group[lane], lane);

    return longest;
}

void ControlBank::load (int lane, SynthVoiceMPE& voice, int numSamples) noexcept
{
    auto& osc = voice.oscillator;
    const auto& s = voice.settings;

    // The envelope first, so the LFO and the jitter step only as many samples as the voice
    // plays; the jitter drawn voice after voice, as the voices one by one draw it.
    const auto played = voice.envelope.stepRow (envelopeLevels[lane], numSamples);
    voice.lfo.tickRow (lfoValues[lane], played);

    // Jitter is drawn one sample after another and lane after lane, so the random sequence matches
    // the voices drawing it one by one.
    if (osc.noiseOn)
        for (int i = 0; i < played; ++i)
            jitters[lane][i] = osc.drawJitter();
    else
        std::fill (jitters[lane], jitters[lane] + played, 0.0f);

    // The rows past the played count are zeroed, so the kernel sees silence after the voice ends.
    for (auto* row : { lfoValues[lane], envelopeLevels[lane], jitters[lane] })
        std::fill (row + played, row + numSamples, 0.0f);

    rows.played[lane] = played;
    // The note frequency is at least 1 Hz. With glide on, the target is used: choose() takes a
    // voice only while its glide is not smoothing.
    rows.noteHz[lane] = juce::jmax (1.0f, voice.glideEnabled ? voice.glide.getTargetValue() : voice.noteFrequency);
    rows.bend[lane] = osc.bendFactor;
    rows.ratio[lane] = osc.ratio;
    rows.beat[lane] = osc.beat;
    rows.runRate[lane] = osc.runRate;
    rows.heldPeriod[lane] = osc.periodSamples;
    rows.highest[lane] = osc.effectiveRate * 0.25;
    rows.carrierRadians[lane] = osc.carrier.getRadiansPerHz();
    rows.modulatorRadians[lane] = osc.modulator.getRadiansPerHz();
    rows.smoothCoef[lane] = osc.widthSmoothCoef;

    rows.velocity[lane] = voice.widthVelocityFactor;
    rows.widthKnob[lane] = s.widthKnob;
    rows.envelopeToWidth[lane] = s.envelopeToWidth;
    rows.widthLfoDepth[lane] = s.depth2;
    rows.widthHold[lane] = voice.plan.widthTarget;
    rows.pitchDepth[lane] = s.pitchDepth;
    rows.sweepEnd[lane] = s.sweepEnd;
    rows.mixDepth[lane] = s.mixDepth;
    rows.baseMix[lane] = s.baseMix;

    rows.endRatio[lane] = osc.endRatio;
    rows.endSemitones[lane] = osc.endSemitones;
    // lastSweep starts at the current end ratio; the kernel leaves in it the sweep ratio of the
    // last played sample.
    rows.lastSweep[lane] = osc.endRatio;
    rows.settled[lane] = osc.settledWidthTarget;
    rows.width[lane] = osc.width;
    rows.mix[lane] = osc.mix;
    rows.heldGain[lane] = osc.heldGain;
    rows.gateGain[lane] = osc.gateGain;
    rows.gateLevel[lane] = osc.gateLevel;
    rows.gateModDepth[lane] = osc.gateModDepth;
    rows.smoothed[lane] = osc.smoothedWidth;
}

void ControlBank::store (SynthVoiceMPE& voice, int lane) const noexcept
{
    const auto played = rows.played[lane];

    // A lane that played nothing leaves its voice untouched.
    if (played == 0)
        return;

    // Each played sample's envelope level, LFO value and frequency go to the voice's
    // bankedControl, which must hold at least played entries.
    for (int i = 0; i < played; ++i)
        voice.bankedControl[i] = { envelopeLevels[lane][i], lfoValues[lane][i], frequencies[lane][i] };

    voice.lastLfoValue = lfoValues[lane][played - 1];

    // What the last played sample leaves: the generators at its rates (their sines settled).
    auto& osc = voice.oscillator;
    osc.setSinesLater (true);
    osc.setGeneratorRates (voice.glideEnabled ? voice.glide.getTargetValue() : voice.noteFrequency, rows.lastSweep[lane]);
    osc.setSinesLater (false);
    osc.endSemitones = rows.endSemitones[lane];
    osc.endRatio = rows.endRatio[lane];
    osc.smoothedWidth = rows.smoothed[lane];
    osc.settledWidthTarget = rows.settled[lane];
    // Width and mix are restored through their setters rather than written as fields.
    osc.setWidth (rows.width[lane]);
    osc.setMix (rows.mix[lane]);
}
