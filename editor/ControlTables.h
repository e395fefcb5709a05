#pragma once

#include "common/ParameterTable.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The window's controls as data: where each one sits in the 804 × 385 design space, its
    caption and its tooltip. MainWindow reads these rows through a few small factories. */
namespace controlTables
{
/** Which caption a knob's name label shows. */
enum class Caption
{
    parameterName,
    text,       // the row's own text
    none        // no label at all (height 0)
};

struct KnobRow
{
    Param::Index index;
    juce::Rectangle<int> bounds;
    int labelHeight;
    Caption caption;
    const char* text;      // caption text when caption == text
    const char* suffix;    // appended to the value text
    const char* tooltip = "";
};

/** Glyph strings made of the display typeface's symbol characters. */
juce::String filterGlyph();          // glyph string 1
juce::String envelopeGlyph();        // glyph string 2
juce::String envelopeSweepGlyph();   // glyph string 3
juce::String modMixGlyph();          // glyph string 4

/** The caption of a knob row, with the glyph strings filled in. */
juce::String captionOf (const KnobRow& row);

/** Every knob and slider, in layout (and keyboard focus) order. */
const std::vector<KnobRow>& knobRows();

/** A toggle attached to an on/off parameter; textOff empty means the same text in both states. */
struct ToggleRow
{
    Param::Index index;
    juce::Rectangle<int> bounds;
    const char* textOn;
    const char* textOff;
    const char* tooltip;
};

const std::vector<ToggleRow>& toggleRows();

/** A top-strip combo box with its caption. */
struct ComboRow
{
    Param::Index index;
    juce::Rectangle<int> bounds;
    const char* caption;
    juce::Rectangle<int> captionBounds;
    const char* tooltip;
};

const std::vector<ComboRow>& comboRows();

/** Knob-style groups by parameter index. */
bool isVerticalSlider (int index);     // the envelope
bool isHorizontalSlider (int index);
bool isLfoDepth (int index);
bool isSpaceEffect (int index);
bool hasWideLabel (int index);

/** The five LFO depth knobs, left to right, with their captions over the lights. */
constexpr std::array<Param::Index, 5> lfoDepths { Param::lfoend, Param::lfoquantize, Param::lfomix, Param::lfovolume, Param::lfoshift };
juce::String lfoLightCaption (Param::Index depth);

/** The five space-effect knobs. */
constexpr std::array<Param::Index, 5> spaceEffects { Param::delay, Param::regen, Param::mod, Param::shimmer, Param::mix };

// Places of the controls not in the tables above.
const juce::Rectangle<int> topBackground { 0, 0, 804, 148 };
const juce::Rectangle<int> waveView { 24, 150, 756, 32 };
const juce::Rectangle<int> spaceFrame { 16, 185, 111, 92 };
const juce::Rectangle<int> trackingModeSet { 286, 126, 42, 14 };
const juce::Rectangle<int> trackingHelp { 219, 127, 12, 12 };
const juce::Rectangle<int> meter { 276, 307, 26, 18 };
const juce::Rectangle<int> xTargetButton { 518, 2, 80, 14 };
const juce::Rectangle<int> padToggle { 600, 2, 52, 14 };
const juce::Rectangle<int> pad { 600, 23, 161, 161 };
const juce::Rectangle<int> themeToggle { 790, 2, 12, 12 };
const juce::Rectangle<int> snapToggle { 1, 1, 48, 14 };
const juce::Rectangle<int> arpBackdrop { 96, 239, 612, 42 };
const juce::Rectangle<int> arpRateCaption { 237, 259, 32, 24 };
const juce::Rectangle<int> arpSummary { 380, 264, 62, 14 };
const juce::Rectangle<int> arpEditToggle { 442, 264, 34, 14 };
const juce::Rectangle<int> arpView { 348, 146, 250, 92 };
// The host's transport and the own tempo use the strip's free end, with a gap between them.
const juce::Rectangle<int> hostState { 477, 264, 127, 14 };
const juce::Rectangle<int> tempoField { 608, 264, 98, 14 };
const juce::Rectangle<int> presetsToolbar { 324, 303, 475, 24 };
const juce::Rectangle<int> bottomBar { 9, 333, 786, 18 };
const juce::Rectangle<int> keyboard { 14, 353, 776, 29 };
const juce::Rectangle<int> glideCaption { 54, 0, 36, 18 };
} // namespace controlTables
