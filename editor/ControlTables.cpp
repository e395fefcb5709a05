/*
 * Holds the editor's fixed control tables and the lookups used with them. knobRows, toggleRows and
 * comboRows each build a static vector once, on the first call, and return a reference that stays
 * valid for the program's lifetime; the predicates classify a parameter index by ranges and lists
 * of Param::Index values, and captionOf and lfoLightCaption turn a row or a depth into display
 * text, some of it composed from single glyph characters.
 */
#include "ControlTables.h"

namespace controlTables
{
namespace
{
juce::String glyph (juce::juce_wchar codePoint)
{
    return juce::String::charToString (codePoint);
}

juce::String spaces (int count)
{
    return juce::String::repeatedString (" ", count);
}

using P = Param::Index;
// Short aliases for the Caption kinds, so each row below names how its caption is found.
constexpr auto name = Caption::parameterName;
constexpr auto text = Caption::text;
constexpr auto none = Caption::none;
} // namespace

juce::String filterGlyph() { return glyph (0x00b3); }
juce::String envelopeGlyph() { return glyph (0x00b2); }
juce::String envelopeSweepGlyph() { return glyph (0x00b5) + spaces (5) + ":" + spaces (5) + glyph (0x00a7); }
juce::String modMixGlyph() { return glyph (0x00b6) + " Mix"; }

juce::String captionOf (const KnobRow& row)
{
    // A parameterName row takes the parameter table's name for its index, trimmed; a none row has
    // no caption; a text row falls through to its own text, read as UTF-8.
    switch (row.caption)
    {
        case Caption::parameterName: return juce::String (parameterTable[static_cast<size_t> (row.index)].name).trim();
        case Caption::none: return {};
        case Caption::text: break;
    }

    const juce::String caption (juce::CharPointer_UTF8 (row.text));
    // Three texts are keys rather than captions: glyph3 and glyph4 become composed strings, and
    // glyph1:2 becomes the filter glyph, eleven spaces, a colon, eleven spaces and the envelope
    // glyph; any other text is shown as it stands.
    if (caption == "glyph3")
        return envelopeSweepGlyph();
    if (caption == "glyph4")
        return modMixGlyph();
    if (caption == "glyph1:2")
        return filterGlyph() + spaces (11) + ":" + spaces (11) + envelopeGlyph();
    return caption;
}

// env2harmonics and envfilter1 both use the glyph3 key, and the rows lfoend, lfoquantize, lfomix,
// lfovolume and lfoshift share one caption string.
const std::vector<KnobRow>& knobRows()
{
    // Rows in layout order: top strip, oscillator, gain, filter, envelope, LFO, space
    // effects, arpeggiator, output.
    static const std::vector<KnobRow> rows {
        { P::gliderate, { 90, 0, 18, 18 }, 0, none, "", " ms", "Active when Voices = 1" },
        { P::ps1, { 26, 77, 48, 62 }, 14, text, "Start", "" },
        { P::pt1, { 83, 77, 48, 62 }, 14, text, "Time", "" },
        { P::pe1, { 140, 77, 48, 62 }, 14, text, "End", "" },
        { P::oscfix, { 222, 38, 56, 23 }, 12, text, "Beating", "", "Tuning offset of modulator Pitch " },
        { P::qt1, { 226, 77, 48, 62 }, 14, text, "Pitch", "" },
        { P::env2harmonics, { 279, 38, 56, 23 }, 12, text, "glyph3", "" },
        { P::hr1, { 283, 77, 48, 48 }, 14, text, "Width", "" },
        { P::sv1, { 336, 38, 56, 23 }, 0, none, "", "" },
        { P::pl1, { 340, 77, 48, 48 }, 14, text, "glyph4", "" },
        { P::volume1, { 426, 77, 38, 38 }, 14, text, "Gain", "" },
        { P::keyxtrack, { 421, 126, 20, 20 }, 0, none, "", " target key" },
        { P::gainatkey, { 449, 126, 20, 20 }, 0, none, "", " gain at target, for Kt curve" },
        { P::envfilter1, { 480, 38, 56, 23 }, 12, text, "glyph3", "" },
        { P::bpfilter1, { 484, 77, 48, 16 }, 14, text, "2B Filter", "" },
        { P::fffilter1, { 481, 126, 102, 23 }, 14, text, "glyph1:2", "" },
        { P::qafilter1, { 548, 77, 36, 36 }, 14, text, "Reso", "" },
        { P::attack1, { 627, 74, 24, 52 }, 12, name, "", "" },
        { P::decay1, { 661, 74, 24, 52 }, 12, name, "", "" },
        { P::sustain1, { 695, 74, 24, 52 }, 12, name, "", "" },
        { P::release1, { 729, 74, 24, 52 }, 12, name, "", "" },
        { P::velocity1, { 763, 74, 24, 52 }, 12, name, "", "" },
        { P::delay, { 19, 197, 33, 33 }, 12, text, "delay", "" },
        { P::regen, { 55, 197, 33, 33 }, 12, text, "regen", "" },
        { P::mod, { 91, 197, 33, 33 }, 12, text, "mod", "" },
        { P::lfoend, { 143, 202, 38, 38 }, 12, text, "\xe2\x86\x91", "" },
        { P::lfoquantize, { 251, 202, 38, 38 }, 12, text, "\xe2\x86\x91", "" },
        { P::lfomix, { 345, 202, 38, 38 }, 12, text, "\xe2\x86\x91", "" },
        { P::lfovolume, { 426, 202, 38, 38 }, 12, text, "\xe2\x86\x91", "" },
        { P::lfoshift, { 513, 202, 38, 38 }, 12, text, "\xe2\x86\x91", "" },
        { P::lforate, { 684, 202, 42, 56 }, 14, text, "Rate", "" },
        { P::lfowave, { 750, 202, 42, 56 }, 14, text, "LFO", "" },
        { P::shimmer, { 19, 245, 33, 33 }, 12, text, "shim", "" },
        { P::mix, { 55, 245, 33, 33 }, 12, text, "mix", "" },
        { P::arprate, { 269, 259, 111, 24 }, 0, none, "", "" },
        { P::nfhertz, { 26, 307, 80, 24 }, 0, none, "", " Hz" },
        { P::hphertz, { 110, 307, 80, 24 }, 14, text, "hp filter", " Hz" },
        { P::volume2, { 194, 307, 80, 24 }, 14, text, "main out", " dB" },
    };
    return rows;
}

// velo2harmonics is placed 98 to the right of squaredenv's x and, with width 0, takes its text's
// width.
const std::vector<ToggleRow>& toggleRows()
{
    // A width of 0 takes the width of the text.
    static const std::vector<ToggleRow> rows {
        { P::ss1, { 336, 26, 56, 12 }, "Noise", "", "" },
        { P::oversmpld, { 346, 126, 36, 14 }, "HQ", "", "Reduce aliasing and improve tuning" },
        { P::crap, { 485, 95, 46, 14 }, "Sat", "", "" },
        { P::squaredenv, { 627, 128, 42, 14 }, "Fast Env", "", "" },
        { P::velo2harmonics, { 627 + 98, 128, 0, 14 }, "Velo: Width", "", "Enable MIDI velocity modulation for 'Width'" },
        { P::fxon, { 3, 190, 14, 14 }, "ON", "off", "" },
        { P::fxsync, { 3, 210, 14, 14 }, "T", "", "" },
        { P::lfo2quantize, { 302, 208, 28, 14 }, "Pitch", "Width", "" },
        { P::arpon, { 218, 264, 14, 14 }, "ON", "off", "" },
        { P::nfon, { 10, 310, 14, 14 }, "ON", "off", "" },
    };
    return rows;
}

const std::vector<ComboRow>& comboRows()
{
    static const std::vector<ComboRow> rows {
        { P::numvoices, { 176, 2, 34, 14 }, "Voices", { 140, 2, 36, 14 }, "" },
        { P::pbrange, { 306, 2, 32, 14 }, "PB", { 280, 2, 26, 14 }, "Set PitchBend range in semitones" },
        { P::mwtarget, { 366, 2, 82, 14 }, "MW", { 340, 2, 26, 14 }, "Set ModWheel (CC1) target" },
    };
    return rows;
}

bool isVerticalSlider (int index)
{
    // Every index whose value lies from attack1 to velocity1 inclusive counts, so the result
    // follows the order of Param::Index.
    return index >= P::attack1 && index <= P::velocity1;
}

bool isHorizontalSlider (int index)
{
    // Besides the five named sliders, every index from nfhertz to volume2 counts; in the knob
    // table those rows are nfhertz, hphertz and volume2.
    return index == P::sv1 || index == P::env2harmonics || index == P::envfilter1 || index == P::fffilter1
        || index == P::oscfix || (index >= P::nfhertz && index <= P::volume2);
}

bool isLfoDepth (int index)
{
    // A linear search through lfoDepths; membership is exactly that list.
    return std::find (lfoDepths.begin(), lfoDepths.end(), index) != lfoDepths.end();
}

bool isSpaceEffect (int index)
{
    // A range of Param::Index values from delay to fxon inclusive, so it too depends on the enum's
    // order.
    return index >= P::delay && index <= P::fxon;
}

bool hasWideLabel (int index)
{
    return index == P::pl1 || index == P::velocity1 || index == P::bpfilter1 || index == P::qafilter1
        || index == P::arprate || index == P::lforate || index == P::delay || index == P::regen;
}

juce::String lfoLightCaption (Param::Index depth)
{
    // Only four depths have a light caption; lfoquantize and any other index get an empty string.
    if (depth == P::lfoend)
        return "Tuning";
    if (depth == P::lfomix)
        return "Mix";
    if (depth == P::lfovolume)
        return "Gain";
    if (depth == P::lfoshift)
        return filterGlyph() + ":" + envelopeGlyph() + " Shift";
    return {};
}
} // namespace controlTables
