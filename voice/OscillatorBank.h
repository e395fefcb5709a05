#pragma once

#include "OscillatorBankRows.h"
#include "WaveModOscillator.h"

/** The signal path of eight voices' oscillators stepped together, one voice a lane: all eight
    in one step on processors with AVX-512, four and four with AVX2, two at a time with SSE2
    (every x86-64), chosen when the program runs.

    The voices keep their own control (pitch, sweep, width, mix) and write what each output
    sample's steps take into the lane's row of inputs; the bank runs the carrier and modulator
    sines, the gate, the track-and-hold and the lowpass of every lane, and leaves each lane's
    output samples. Lanes give the same numbers as WaveModOscillator::tick(): the same operations
    in the same order and precision, no fused multiply-add.

    Audio thread: fixed-size members, nothing allocates. */
class OscillatorBank
{
public:
    static constexpr int lanes = OscillatorBankRows::lanes;
    static constexpr int maxSamples = 64;   // a longer block is rendered in pieces

    /** Lanes this processor steps in one instruction: 8 with AVX-512, 4 with AVX2, else 2. */
    static int lanesPerStep() noexcept;

    /** Steps 2 lanes at once (any x86-64), 4 or 8 (where the processor can); the default is
        lanesPerStep(). For comparing them. */
    void setLanesPerStep (int lanesAtOnce) noexcept;
    int getLanesPerStep() const noexcept { return stepWidth; }

    /** Lanes a step for a run of usedLanes voices: four where eight would step empty lanes. */
    int lanesPerStepFor (int usedLanes) const noexcept { return stepWidth == 8 && usedLanes <= 4 ? 4 : stepWidth; }

    /** The lanes a run of usedLanes voices steps: usedLanes rounded up to a step. */
    int lanesRunFor (int usedLanes) const noexcept
    {
        const auto width = lanesPerStepFor (usedLanes);
        return (usedLanes + width - 1) / width * width;
    }

    /** Takes the signal state of an oscillator into a lane, and gives it back after run(). */
    void load (int lane, const WaveModOscillator& oscillator) noexcept;
    void store (int lane, WaveModOscillator& oscillator) const noexcept;

    /** A lane without a voice for the next numSamples: silent state, and inputs that keep it so. */
    void clearLane (int lane, int numSamples) noexcept;

    /** What output sample i of a lane takes: the voice sets it for every sample it plays. */
    void setInputs (int lane, int i, const WaveModOscillator::StepInputs& in) noexcept
    {
        const auto k = i * lanes + lane;
        carrierIncrement[k] = in.carrierIncrement;
        modulatorIncrement[k] = in.modulatorIncrement;
        periodSamples[k] = in.periodSamples;
        widthTerm[k] = in.widthTerm;
        heldGain[k] = in.heldGain;
        gateGain[k] = in.gateGain;
        gateLevel[k] = in.gateLevel;
        gateModDepth[k] = in.gateModDepth;
        jitter[k] = in.jitter;
    }

    /** For a lane whose inputs came with the generators' half steps in place of their
        increments (WaveModOscillator::setSinesLater): its samples from .. to − 1 are turned
        into the increments the generators would have worked out one by one, before run() steps
        them, all lanes' together. */
    void incrementsFromHalfSteps (int lane, int from, int to) noexcept;

    /** Steps the lanes numSamples output samples; lanes from usedLanes on (rounded up to the
        lanes of a step) may be left as they are. All lanes share the tracking mode (note
        following or pulse), the oversampling and the lowpass: the voices share their settings. */
    void run (int numSamples, bool followsNote, bool oversampled, double lowpassCoef, int usedLanes = lanes) noexcept;

    float getOutput (int lane, int i) const noexcept { return output[i * lanes + lane]; }

private:
    friend class ControlBank;   // writes the rows of its lanes directly

    OscillatorBankRows rows() noexcept;

    int stepWidth = lanesPerStep();

    double carrierCos[lanes] {}, carrierSin[lanes] {}, modulatorCos[lanes] {}, modulatorSin[lanes] {};
    double carrierLast[lanes] {}, modulatorLast[lanes] {}, carrierDrift[lanes] {}, modulatorDrift[lanes] {};
    double lowpass1[lanes] {}, lowpass2[lanes] {};
    float held[lanes] {}, count[lanes] {};

    int laterFrom[lanes] {}, laterTo[lanes] {};
    double carrierIncrement[maxSamples * lanes] {}, modulatorIncrement[maxSamples * lanes] {};
    float periodSamples[maxSamples * lanes] {}, widthTerm[maxSamples * lanes] {};
    float heldGain[maxSamples * lanes] {}, gateGain[maxSamples * lanes] {};
    float gateLevel[maxSamples * lanes] {}, gateModDepth[maxSamples * lanes] {};
    float jitter[maxSamples * lanes] {};
    float output[maxSamples * lanes] {};
};
