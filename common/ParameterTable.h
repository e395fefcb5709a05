/*
 * Lists every synth parameter as one constant table whose rows hold the id, name, plain range,
 * default, step, skew and text style, with an enum that names the rows by position. The enum's
 * order and the table's order must match, since an enum value is used as the index of that
 * parameter's row. The enum's count sizes the array, so one row too few would compile as a
 * zero-filled row, and one row too many would not compile.
 */
#pragma once

#include <array>
#include <cstddef>

/** How a parameter's plain value is shown to the host and under the knobs. */
enum class ParameterText
{
    plain,            // the framework's own numeric text
    semitones36,      // sweep start and end
    // Only pt1 uses this.
    sweepTime,
    // Only hr1, the Width row.
    squaredPercent,
    // Only qt1.
    modulatorPitch,
    // Used by the attack, decay and release rows.
    time,
    // Only sustain1.
    level,
    // Only velocity1, whose 0.1 step gives the 11 values from 0 to 1.
    tenths,
    // Only volume1.
    decibels,
    // Only bpfilter1, whose 0.25 step on 0 to 1 gives five positions.
    filterType,
    // Only arprate, ten whole steps from 0 to 9.
    division,
    // Only arpshift, from −50 to 50 in whole steps.
    signedPercent,
    // Only lfowave, five positions in steps of 0.25.
    lfoWave,
    // Only lforate.
    lfoRate,
    // Only the delay row.
    delayTime,
    // Only oscfix, which spans −0.005 to 0.005.
    tenThousandths,
    noteName          // a key as a musician names it: "C4" is key 60
};

/** One row of the constant parameter table. Values are plain (unnormalised). */
struct ParameterRow
{
    // Each row's id differs from every other row's.
    const char* id;
    const char* name;
    // min and max bound the plain value; default and interval are given in the same units.
    double min;
    double max;
    double defaultValue;
    double interval;        // 0 means continuous
    // 1 on most rows; below 1 only on the attack, decay and release times, the notch and high-pass
    // frequencies, glide and mod.
    float skew;
    ParameterText text;
};

namespace Param
{
/** Row indexes: also the host's parameter index and the mod-wheel target number. */
enum Index : int
{
    // Numbered from 0 with no gaps: ps1 is 0 and sv1 is 8, then attack1 is 9 and velo2harmonics is
    // 16.
    ps1, pe1, pt1, hr1, qt1, md1, pl1, ss1, sv1,
    attack1, decay1, sustain1, release1, velocity1, squaredenv, env2harmonics, velo2harmonics,
    // keyxtrack's range of 48 to 96 is shown as note names; with 60 as C4 and 12 keys to an
    // octave, that spans C3 to C7.
    keyxtrack, gainatkey, volume1, bpfilter1, envfilter1, qafilter1, fffilter1, crap,
    arprate, arpmode, arpVelo, arpmult, arpshift, arpjump, arpon,
    lfowave, lforate, lfoend, lfoquantize, lfo2quantize, lfomix, lfovolume, lfoshift,
    // mix is 44, the top of mwtarget's 0 to 44 range, so a mod-wheel target number reaches the
    // rows from ps1 to mix and none after.
    delay, regen, mod, shimmer, mix, fxon, fxsync,
    oversmpld, oscfix, nfhertz, nfon, hphertz, volume2, pbrange, mwtarget, numvoices, gliderate,
    // 57, one past gliderate at 56, and so the table's row count.
    count
};
} // namespace Param

inline constexpr const char* parameterGroup = "syn_com";

// Rows with a step of 1 on a 0 to 1 range, such as ss1 or fxon, take only 0 or 1; volume2's step
// of 2 from −24 to 6 gives 16 settings.
inline constexpr std::array<ParameterRow, Param::count> parameterTable { {
    { "ps1",            "Start",          0.0,    1.0,    0.5,   0.0,   1.0f, ParameterText::semitones36 },
    { "pe1",            "End",            0.0,    1.0,    0.5,   0.0,   1.0f, ParameterText::semitones36 },
    { "pt1",            "Time",           0.0,    1.0,    0.0,   0.0,   1.0f, ParameterText::sweepTime },
    { "hr1",            "Width",          0.0,    1.0,    0.304, 0.0,   1.0f, ParameterText::squaredPercent },
    { "qt1",            "Pitch",          0.0,    1.0,    0.5,   0.0,   1.0f, ParameterText::modulatorPitch },
    { "md1",            "PitchTrack",     0.0,    2.0,    1.0,   1.0,   1.0f, ParameterText::plain },
    { "pl1",            "Mod Mix",        0.0,    1.0,    0.0,   0.0,   1.0f, ParameterText::plain },
    { "ss1",            "Noise",          0.0,    1.0,    0.0,   1.0,   1.0f, ParameterText::plain },
    { "sv1",            "Noise Vol",      0.001,  0.8,    0.0,   0.0,   1.0f, ParameterText::plain },
    { "attack1",        "A",              0.001,  2.0,    0.01,  0.0,   0.4f, ParameterText::time },
    { "decay1",         "D",              0.001,  4.0,    0.5,   0.0,   0.4f, ParameterText::time },
    { "sustain1",       "S",              0.0,    1.0,    0.5,   0.0,   1.0f, ParameterText::level },
    { "release1",       "R",              0.01,   8.0,    0.1,   0.0,   0.4f, ParameterText::time },
    { "velocity1",      "Velo",           0.0,    1.0,    0.0,   0.1,   1.0f, ParameterText::tenths },
    { "squaredenv",     "Fast Env",       0.0,    1.0,    0.0,   1.0,   1.0f, ParameterText::plain },
    { "env2harmonics",  "Env Har",       -1.0,    1.0,    0.0,   0.1,   1.0f, ParameterText::plain },
    { "velo2harmonics", "Velo Har",       0.0,    1.0,    0.0,   1.0,   1.0f, ParameterText::plain },
    { "keyxtrack",      "KeyNum",        48.0,   96.0,   96.0,   1.0,   1.0f, ParameterText::noteName },
    { "gainatkey",      "Gain@Key",       0.01,   1.0,    1.0,   0.01,  1.0f, ParameterText::plain },
    { "volume1",        "Gain",           0.0,    1.0,    1.0,   0.001, 1.0f, ParameterText::decibels },
    { "bpfilter1",      "2B Filter",      0.0,    1.0,    0.0,   0.25,  1.0f, ParameterText::filterType },
    { "envfilter1",     "env Filter",    -1.0,    1.0,    1.0,   0.1,   1.0f, ParameterText::plain },
    { "qafilter1",      "Reso",           0.0,    1.0,    0.5,   0.0,   1.0f, ParameterText::plain },
    { "fffilter1",      "shift Hz",     -24.0,   24.0,    0.0,   1.0,   1.0f, ParameterText::plain },
    { "crap",           "Sat",            0.0,    1.0,    0.0,   1.0,   1.0f, ParameterText::plain },
    { "arprate",        "Rate arp",       0.0,    9.0,    6.0,   1.0,   1.0f, ParameterText::division },
    { "arpmode",        "Mode",           0.0,    5.0,    0.0,   1.0,   1.0f, ParameterText::plain },
    { "arpVelo",        "Velo Pattern",   0.0,    4.0,    0.0,   1.0,   1.0f, ParameterText::plain },
    { "arpmult",        "Rate xN ",       1.0,   12.0,    1.0,   1.0,   1.0f, ParameterText::plain },
    { "arpshift",       "Flam or Swing", -50.0,  50.0,    0.0,   1.0,   1.0f, ParameterText::signedPercent },
    { "arpjump",        "ST jump",      -12.0,   12.0,    0.0,   1.0,   1.0f, ParameterText::plain },
    { "arpon",          "Arp/Retrig On",  0.0,    1.0,    0.0,   1.0,   1.0f, ParameterText::plain },
    { "lfowave",        "LFO",            0.0,    1.0,    0.0,   0.25,  1.0f, ParameterText::lfoWave },
    { "lforate",        "Rate",           0.0,    1.0,    0.0,   0.0,   1.0f, ParameterText::lfoRate },
    { "lfoend",         "pitch depth",    0.0,    1.0,    0.0,   0.0,   1.0f, ParameterText::plain },
    { "lfoquantize",    "depth 2",        0.0,    1.0,    0.0,   0.0,   1.0f, ParameterText::plain },
    { "lfo2quantize",   "send 2 Width",   0.0,    1.0,    0.0,   1.0,   1.0f, ParameterText::plain },
    { "lfomix",         "mix depth",      0.0,    1.0,    0.0,   0.0,   1.0f, ParameterText::plain },
    { "lfovolume",      "gain depth",     0.0,    1.0,    0.0,   0.0,   1.0f, ParameterText::plain },
    { "lfoshift",       "shift depth",    0.0,    1.0,    0.0,   0.0,   1.0f, ParameterText::plain },
    { "delay",          "delay",          0.0,    1.0,    0.0,   0.0,   1.0f, ParameterText::delayTime },
    { "regen",          "regen",          0.0,    1.0,    0.0,   0.0,   1.0f, ParameterText::plain },
    { "mod",            "mod",            0.0,    1.0,    0.0,   0.0,   0.8f, ParameterText::plain },
    { "shimmer",        "shim",           0.0,    1.0,    0.0,   0.0,   1.0f, ParameterText::plain },
    { "mix",            "mix",            0.0,    1.0,    0.0,   0.0,   1.0f, ParameterText::plain },
    { "fxon",           "fx on",          0.0,    1.0,    0.0,   1.0,   1.0f, ParameterText::plain },
    { "fxsync",         "fx sync",        0.0,    1.0,    0.0,   1.0,   1.0f, ParameterText::plain },
    { "oversmpld",      "oversampled",    0.0,    1.0,    1.0,   1.0,   1.0f, ParameterText::plain },
    { "oscfix",         "Beating",       -0.005,  0.005,  0.0,   0.0,   1.0f, ParameterText::tenThousandths },
    { "nfhertz",        "notch filter", 109.0, 8000.0,  109.0,   1.0,   0.4f, ParameterText::plain },
    { "nfon",           "NF On",          0.0,    1.0,    0.0,   1.0,   1.0f, ParameterText::plain },
    { "hphertz",        "hp filter",     20.0, 2500.0,   40.0,   1.0,   0.4f, ParameterText::plain },
    { "volume2",        "main out",     -24.0,    6.0,    0.0,   2.0,   1.0f, ParameterText::plain },
    { "pbrange",        "Pitchbend",      1.0,   12.0,    5.0,   1.0,   1.0f, ParameterText::plain },
    { "mwtarget",       "ModWheel",       0.0,   44.0,    0.0,   1.0,   1.0f, ParameterText::plain },
    { "numvoices",      "Voices",         1.0,   25.0,   16.0,   1.0,   1.0f, ParameterText::plain },
    { "gliderate",      "Glide",          4.0, 1000.0,  200.0,   1.0,   0.5f, ParameterText::plain },
} };
