#include "ControlBank.h"

#include "ControlRowsSteps.h"

#include <algorithm>
#include <limits>

namespace
{
typedef float Floats __attribute__ ((vector_size (16)));
typedef double Doubles __attribute__ ((vector_size (32)));
typedef int Masks __attribute__ ((vector_size (16)));

constexpr auto halfPi = static_cast<double> (3.141592653589793238L / 2.0L);   // as the framework's

Doubles select (Masks mask, Doubles a, Doubles b) noexcept
{
    return __builtin_convertvector (mask, RowVectors<4>::Longs) ? a : b;
}

/** clampUnit of WaveModOscillator: not a number counts as 0. */
Floats clampUnit (Floats v) noexcept
{
    return v >= 0.0f ? (v <= 1.0f ? v : Floats {} + 1.0f) : Floats {};
}

/** std::clamp (v, 0, 1), which keeps not a number. */
Floats clampToUnit (Floats v) noexcept
{
    return v < 0.0f ? Floats {} : (1.0f < v ? Floats {} + 1.0f : v);
}

Doubles twoSinesIncrement (Doubles halfStep) noexcept
{
    // QuadratureSine::incrementFor() within ±1.5, which the rates' limit keeps to
    return 2.0 * polynomialSineOf (halfStep);
}

template <typename Vector>
void storeLanes (Vector v, typename std::remove_reference<decltype (v[0])>::type* target) noexcept
{
    __builtin_memcpy (target, &v, sizeof (v));
}
} // namespace

bool ControlBank::canTake (SynthVoiceMPE* const* group, int count) noexcept
{
    const auto& first = *group[0];

    for (int lane = 0; lane < count; ++lane)
    {
        auto& voice = *group[lane];
        voice.beginBlock();
        const auto& plan = voice.plan;
        const auto& osc = voice.oscillator;

        const auto alike = plan.sweepEndMoves == first.plan.sweepEndMoves && plan.widthMoves == first.plan.widthMoves
                        && plan.mixMoves == first.plan.mixMoves && osc.trackingMode == first.oscillator.trackingMode;
        const auto stillPitch = ! plan.pitchMoves && ! (voice.glideEnabled && voice.glide.isSmoothing())
                             && osc.ratioCurrent && WaveModOscillator::clampUnit (plan.pitch) == osc.pitch;

        if (! (alike && stillPitch && plan.lfoHeard && osc.sweepPosition > 1.0f && ! osc.noiseOn))
            return false;
    }

    return true;
}

int ControlBank::run (SynthVoiceMPE* const* group, int count, OscillatorBank& bank, int numSamples, int* played) noexcept
{
    Floats noteHz {}, bend {}, ratio {}, beat {}, runRate {}, heldPeriod {}, velocity {}, widthKnob {}, envelopeToWidth {};
    Floats widthLfoDepth {}, pitchDepth {}, sweepEnd {}, mixDepth {}, baseMix {}, widthHold {}, heldGain {}, gateGain {};
    Floats gateLevel {}, gateModDepth {}, endRatio {}, endSemitones {}, settled {}, width {}, lastSweep {}, mix {};
    Doubles highest {}, carrierRadians {}, modulatorRadians {}, smoothCoef {}, smoothed {};
    Masks playedCount {};
    LFO lfoAtStart[lanes];
    int longest = 0;

    // Lanes without a voice keep zeros throughout: silent, and nothing of theirs is kept.
    for (int lane = count; lane < lanes; ++lane)
    {
        played[lane] = 0;
        std::fill (lfoValues[lane], lfoValues[lane] + numSamples, 0.0f);
        std::fill (envelopeLevels[lane], envelopeLevels[lane] + numSamples, 0.0f);
    }

    for (int lane = 0; lane < count; ++lane)
    {
        auto& voice = *group[lane];
        auto& osc = voice.oscillator;
        const auto& s = voice.settings;
        const auto index = static_cast<decltype (sizeof (int))> (lane);

        // each voice's LFO and envelope a row at a time; a voice that falls silent gets its LFO back
        lfoAtStart[lane] = voice.lfo;
        voice.lfo.tickRow (lfoValues[lane], numSamples);
        played[lane] = voice.envelope.stepRow (envelopeLevels[lane], numSamples);
        playedCount[index] = played[lane];
        longest = std::max (longest, played[lane]);

        noteHz[index] = juce::jmax (1.0f, voice.glideEnabled ? voice.glide.getTargetValue() : voice.noteFrequency);
        bend[index] = osc.bendFactor;
        ratio[index] = osc.ratio;
        beat[index] = osc.beat;
        runRate[index] = osc.runRate;
        heldPeriod[index] = osc.periodSamples;
        highest[index] = osc.effectiveRate * 0.25;
        carrierRadians[index] = osc.carrier.getRadiansPerHz();
        modulatorRadians[index] = osc.modulator.getRadiansPerHz();
        smoothCoef[index] = osc.widthSmoothCoef;
        smoothed[index] = osc.smoothedWidth;
        settled[index] = osc.settledWidthTarget;
        width[index] = osc.width;
        endRatio[index] = osc.endRatio;
        endSemitones[index] = osc.endSemitones;
        lastSweep[index] = osc.endRatio;
        mix[index] = osc.mix;
        heldGain[index] = osc.heldGain;
        gateGain[index] = osc.gateGain;
        gateLevel[index] = osc.gateLevel;
        gateModDepth[index] = osc.gateModDepth;

        velocity[index] = voice.widthVelocityFactor;
        widthKnob[index] = s.widthKnob;
        envelopeToWidth[index] = s.envelopeToWidth;
        widthLfoDepth[index] = voice.lfoOn && ! s.depth2ToPitch ? s.depth2 : 0.0f;
        widthHold[index] = voice.plan.widthTarget;
        pitchDepth[index] = s.pitchDepth;
        sweepEnd[index] = s.sweepEnd;
        mixDepth[index] = s.mixDepth;
        baseMix[index] = s.baseMix;
    }

    const auto& plan = group[0]->plan;
    const auto widthLfoOn = group[0]->lfoOn && ! group[0]->settings.depth2ToPitch;
    const auto mode = group[0]->oscillator.trackingMode;
    const Floats zero {}, one = zero + 1.0f;
    const auto flushThreshold = Doubles {} + denormalThreshold;

    for (int i = 0; i < longest; ++i)
    {
        const auto active = (Masks {} + i) < playedCount;
        const Floats lfo { lfoValues[0][i], lfoValues[1][i], lfoValues[2][i], lfoValues[3][i] };
        const Floats env { envelopeLevels[0][i], envelopeLevels[1][i], envelopeLevels[2][i], envelopeLevels[3][i] };
        const auto at = i * lanes;

        // generator rates with the sweep's end the previous sample set (setGeneratorRates)
        const auto f = noteHz * endRatio * bend;
        Floats modulatorHz, clockHz;

        if (mode != 0)
        {
            modulatorHz = (ratio + beat) * f;
            clockHz = (1.0f + beat) * ratio * f;
        }
        else
        {
            modulatorHz = clockHz = (1.0f + beat) * ratio;
        }

        // jlimit (−highest, highest, modulator) and jmin (carrier, highest), as written there
        const auto modulator = __builtin_convertvector (modulatorHz, Doubles);
        const auto modulatorRate = modulator < -highest ? -highest : (highest < modulator ? highest : modulator);
        const auto carrier = __builtin_convertvector (f, Doubles);
        const auto carrierRate = highest < carrier ? highest : carrier;

        storeLanes (twoSinesIncrement (0.5 * carrierRate * carrierRadians), bank.carrierIncrement + at);
        storeLanes (twoSinesIncrement (0.5 * modulatorRate * modulatorRadians), bank.modulatorIncrement + at);
        const auto period = clockHz > 0.0f ? runRate / clockHz : zero + std::numeric_limits<float>::max();
        storeLanes (mode != 1 ? period : heldPeriod, bank.periodSamples + at);
        lastSweep = active ? endRatio : lastSweep;

        for (int lane = 0; lane < count; ++lane)
            if (i < played[lane])
                group[lane]->bankedControl[i] = { envelopeLevels[lane][i], lfoValues[lane][i], f[lane] };

        // the sweep's end the LFO moves, for the next sample
        if (plan.sweepEndMoves)
        {
            const auto end = clampToUnit ((1.0f + pitchDepth * lfo) * sweepEnd);
            const auto semitones = (2.0f * end - 1.0f) * 36.0f;
            endSemitones = active ? semitones : endSemitones;
            endRatio = active ? exp2Lanes<4> (semitones / 12.0f) : endRatio;
        }

        // width: target, 20 Hz smoother, threshold or duty, gate levels
        auto target = widthHold;

        if (plan.widthMoves)
        {
            const auto widthLfo = widthLfoOn ? 1.0f + widthLfoDepth * lfo : one;
            const auto w = widthKnob * (1.0f + envelopeToWidth * env) * widthLfo * velocity;
            target = clampToUnit (w * w);
        }

        target = clampUnit (target);
        const auto moves = active && target != settled;
        auto next = (1.0 - smoothCoef) * __builtin_convertvector (target, Doubles) + smoothCoef * smoothed;
        next = next < flushThreshold && next > -flushThreshold ? Doubles {} : next;
        settled = moves ? (__builtin_convertvector (next == smoothed, Masks) ? target : zero - 1.0f) : settled;
        smoothed = select (moves, next, smoothed);
        const auto newWidth = clampUnit (__builtin_convertvector (smoothed, Floats));
        width = active ? newWidth : width;

        Floats widthTerm;

        switch (mode)
        {
            case 0:  widthTerm = (1.0f - newWidth) * (1.0f - 0.05f) + 0.05f; break;
            case 1:  widthTerm = newWidth * 0.95f * 2.0f - 1.0f; break;
            default: widthTerm = (1.0f - newWidth) * (1.0f - 0.09f) + 0.09f; break;
        }

        storeLanes (widthTerm, bank.widthTerm + at);

        if (mode != 1)
        {
            Floats roots;

            for (int lane = 0; lane < lanes; ++lane)
                roots[lane] = std::sqrt (newWidth[lane]);

            const auto kw = __builtin_convertvector (0.6f + 0.4f * roots, Doubles);
            gateLevel = __builtin_convertvector (polynomialSineOf (kw * halfPi), Floats);
            gateModDepth = __builtin_convertvector (polynomialSineOf ((1.0 - kw) * halfPi), Floats);
        }

        storeLanes (gateLevel, bank.gateLevel + at);
        storeLanes (gateModDepth, bank.gateModDepth + at);

        // mix: the equal-power gains
        if (plan.mixMoves)
        {
            const auto newMix = clampUnit (clampToUnit ((1.0f - mixDepth * lfo) * baseMix));
            const auto m = __builtin_convertvector (newMix, Doubles);
            heldGain = __builtin_convertvector (polynomialSineOf ((1.0 - m) * halfPi), Floats);
            gateGain = __builtin_convertvector (polynomialSineOf (m * halfPi), Floats);
            mix = active ? newMix : mix;
        }

        storeLanes (heldGain, bank.heldGain + at);
        storeLanes (gateGain, bank.gateGain + at);
        storeLanes (zero, bank.jitter + at);
    }

    // What the last sample each voice played leaves.
    for (int lane = 0; lane < count; ++lane)
    {
        auto& voice = *group[lane];
        auto& osc = voice.oscillator;
        const auto index = static_cast<decltype (sizeof (int))> (lane);
        const auto n = played[lane];

        if (n < numSamples)
        {
            voice.lfo = lfoAtStart[lane];

            for (int k = 0; k < n; ++k)
                voice.lfo.tick();
        }

        if (n == 0)
            continue;

        voice.lastLfoValue = lfoValues[lane][n - 1];
        osc.setSinesLater (true);
        osc.setGeneratorRates (voice.glideEnabled ? voice.glide.getTargetValue() : voice.noteFrequency, lastSweep[index]);
        osc.setSinesLater (false);
        osc.endSemitones = endSemitones[index];
        osc.endRatio = endRatio[index];
        osc.smoothedWidth = smoothed[index];
        osc.settledWidthTarget = settled[index];
        osc.setWidth (width[index]);
        osc.setMix (mix[index]);
    }

    return longest;
}
