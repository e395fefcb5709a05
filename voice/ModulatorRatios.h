#pragma once

#include <array>

/** Modulator-to-note ratios of pitch-tracking mode 2, with the labels the Pitch knob shows. */
struct ModulatorRatio
{
    const char* label;
    double ratio;
};

inline constexpr std::array<ModulatorRatio, 12> modulatorRatios { {
    { "1/6", 1.0 / 6.0 },
    { "1/5", 0.2 },
    { "1/4", 0.25 },
    { "1/3", 1.0 / 3.0 },
    { "1/2", 0.5 },
    { "1", 1.0 },
    { "2", 2.0 },
    { "3", 3.0 },
    { "4", 4.0 },
    { "5", 5.0 },
    { "6", 6.0 },
    { "7", 7.0 },
} };
