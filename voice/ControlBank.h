#pragma once

#include "ControlBankRows.h"
#include "OscillatorBank.h"
#include "SynthVoiceMPE.h"

/** The control of eight voices worked out side by side, one voice a lane, while their LFO moves
    the sweep's end, the width and the mix every sample: the generator increments, the width
    smoother, the gate and the mix gains go straight into the oscillator bank's rows, as many
    lanes a step as the bank takes. Each lane gives the numbers the voice's own per-sample
    control gives, operation for operation. The LFO and the envelope still step in each voice,
    a row at a time.

    Audio thread: fixed-size members, nothing allocates. */
class ControlBank
{
public:
    static constexpr int lanes = ControlBankRows::lanes;

    /** Which voices of the group take the next piece's control here (takes, a flag a lane):
        those whose LFO is heard while the note's pitch and the modulator's pitch hold still and
        the sweep is over, alike in what moves. The voices' blocks must be begun (beginBlock);
        returns how many. */
    static int choose (SynthVoiceMPE* const* group, int count, bool* takes) noexcept;

    /** The control of up to numSamples samples of the chosen voices into the bank's rows (the
        oscillators already loaded into their lanes), until each falls silent: played gets each
        chosen lane's count. The other lanes' rows are left silent for their voices to fill.
        Returns the longest. */
    int run (SynthVoiceMPE* const* group, int count, const bool* takes, OscillatorBank& bank, int numSamples,
             int* played) noexcept;

private:
    void load (int lane, SynthVoiceMPE& voice, int numSamples) noexcept;
    void store (SynthVoiceMPE& voice, int lane) const noexcept;

    ControlBankRows rows {};
    float lfoValues[lanes][ControlBankRows::maxSamples] {};
    float envelopeLevels[lanes][ControlBankRows::maxSamples] {};
    float jitters[lanes][ControlBankRows::maxSamples] {};
    float frequencies[lanes][ControlBankRows::maxSamples] {};
};
