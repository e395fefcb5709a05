#pragma once

#include <algorithm>
#include <cmath>

/** A tempo the arpeggiator clock and the synced delay can divide by, in BPM.

    Hosts may report 0 or nothing meaningful while stopped, and the internal tempo comes from
    a text file and a typed field, so any value can arrive: one that cannot be a tempo gives 120,
    anything else is held to 1..1000 so step and delay lengths stay finite and above zero. */
inline double usableTempo (double bpm) noexcept
{
    if (! std::isfinite (bpm) || bpm <= 0.0)
        return 120.0;

    return std::clamp (bpm, 1.0, 1000.0);
}
