#pragma once

/** Frequency factor of the pitch wheel: exactly 1 at the centre value 8192, otherwise
    2^(1/12) raised to rangeSemitones * bend, in single precision, where bend runs from
    about -1 (value 0) to about +1 (value 16383). */
float pitchWheelFactor (int value14Bit, float rangeSemitones) noexcept;
