/*
 * Turns a 14-bit pitch-wheel value into a frequency factor for the voices.
 */
#include "PitchWheel.h"

#include "common/DspHelpers.h"

#include <cmath>

float pitchWheelFactor (int value14Bit, float rangeSemitones) noexcept
{
    // The formula below gives about 0.000059 at 8192, not 0, so the centre returns exactly 1 here.
    if (value14Bit == 8192)
        return 1.0f;

    // Value 0 gives -1.00002035, and 16383 gives about +1.0000163.
    const auto bend = static_cast<float> (value14Bit) * 0.00012208f - 1.00002035f;
    return std::pow (static_cast<float> (semitoneRatio), rangeSemitones * bend);
}
