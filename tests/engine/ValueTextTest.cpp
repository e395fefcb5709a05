/*
 * Checks the text each parameter shows and the text it accepts. One table of id, plain value and
 * expected text is used in two ways: each value must format to its text, and each text must parse
 * back to the same text. A second table checks that typed input without a unit is read in the unit
 * shown. Further tests cover the switch from milliseconds to seconds, and texts that depend on
 * another parameter, on the prepared sample rate or on the delay in effect. The last tests cover
 * tempoDivision, which maps an index to a note label and a fraction of a whole note.
 */
#include "common/TempoDivision.h"
#include "engine/ValueText.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Converts the plain value to the 0..1 range that getText takes; 64 is the maximum text length.
juce::String textOf (PlainSynthAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameterTree.getParameter (id);
    return parameter->getText (parameter->convertTo0to1 (plainValue), 64);
}

struct TextCase
{
    const char* id;
    float value;
    const char* text;
};

// Values are plain values in each parameter's own range, such as -25 for arpshift or 60 for
// keyxtrack, and the texts must match exactly, including the leading space of " -25 %".
const TextCase textCases[] = {
    { "ps1", 0.0f, "-36.00 ST" },
    { "ps1", 0.5f, "0.00 ST" },
    { "pe1", 1.0f, "36.00 ST" },
    { "pt1", 0.0f, "2 ms" },        // 128 samples of 44100 Hz before the host prepares
    { "pt1", 1.0f, "6302 ms" },
    { "hr1", 0.304f, "92 %" },
    { "hr1", 1.0f, "1000 %" },
    { "qt1", 0.5f, "0.00 ST" },     // PitchTrack defaults to mode 1
    { "qt1", 1.0f, "12.00 ST" },
    { "attack1", 0.25f, "250 ms" },
    { "attack1", 1.0f, "1.0 s" },
    { "decay1", 0.0126f, "13 ms" },
    { "release1", 8.0f, "8.0 s" },
    { "sustain1", 0.5f, "50 lvl" },
    { "velocity1", 0.7f, "7" },
    { "velocity1", 1.0f, "10" },
    { "volume1", 0.0f, "off" },
    { "volume1", 1.0f, "0.0 dB" },
    { "volume1", 0.5f, "-6.0 dB" },
    { "volume1", 0.001f, "-60.0 dB" },
    { "bpfilter1", 0.0f, "off" },
    { "bpfilter1", 0.5f, "type 2" },
    { "bpfilter1", 1.0f, "type 4" },
    { "arprate", 0.0f, "1/32" },
    { "arprate", 6.0f, "1/8" },
    { "arprate", 9.0f, "1/4" },
    { "arpshift", 25.0f, "+25 %" },
    { "arpshift", -25.0f, " -25 %" },
    { "arpshift", 0.0f, " 0 %" },
    { "lfowave", 0.0f, "off" },
    { "lfowave", 0.75f, "square" },
    { "lfowave", 1.0f, "random" },
    { "lforate", 0.0f, "0.10 Hz" },
    { "lforate", 0.5f, "1.00 Hz" },
    { "lforate", 1.0f, "10.00 Hz" },
    { "oscfix", 0.005f, "50.00" },
    { "oscfix", -0.005f, "-50.00" },
    { "keyxtrack", 60.0f, "C4" },   // middle C
    { "keyxtrack", 91.0f, "G6" },
};
} // namespace

TEST (ValueText, EachParameterShowsItsValueAsSpecifiedForTheMusician)
{
    PlainSynthAudioProcessor processor;

    for (const auto& c : textCases)
        EXPECT_EQ (textOf (processor, c.id, c.value), c.text) << c.id << " at " << c.value;
}

TEST (ValueText, WhatATextShowsReadsBackAsTheSameText)
{
    PlainSynthAudioProcessor processor;

    for (const auto& c : textCases)
    {
        auto* parameter = processor.parameterTree.getParameter (c.id);
        // Formatting the parsed text must reproduce that text, so a musician who retypes what is
        // shown gets the same display back.
        EXPECT_EQ (parameter->getText (parameter->getValueForText (c.text), 64), c.text) << c.id << " typed as " << c.text;
    }
}

TEST (ValueText, TypedValuesWithoutTheirUnitsAreReadInTheUnitShown)
{
    struct Typed
    {
        const char* id;
        const char* text;
        float value;
    };

    const Typed typed[] = {
        { "attack1", "200", 0.2f },   { "attack1", "1.5 s", 1.5f },   { "volume1", "-6", 0.501f },
        { "keyxtrack", "Bb3", 58.0f }, { "keyxtrack", "72", 72.0f },  { "arprate", "1/16", 3.0f },
        { "lfowave", "Triangle", 0.5f }, { "hr1", "250", 0.5f },      { "qt1", "-12", 0.0f },
        { "arpshift", "-10", -10.0f }, { "sustain1", "25", 0.25f },  { "bpfilter1", "3", 0.75f },
    };

    PlainSynthAudioProcessor processor;

    for (const auto& t : typed)
    {
        auto* parameter = processor.parameterTree.getParameter (t.id);
        // Results are compared as plain values within 0.002: "-6" on volume1 gives a gain of about
        // 0.501, and "200" on attack1 is read as 200 ms, which is 0.2 s.
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValueForText (t.text)), t.value, 0.002f) << t.id << " typed as " << t.text;
    }
}

TEST (ValueText, TimeSwitchesFromMillisecondsToSecondsAtOneSecond)
{
    EXPECT_EQ (valueText::time (0.9994f), "999 ms");
    EXPECT_EQ (valueText::time (0.9996f), "1000 ms"); // still below 1000 ms before rounding
    EXPECT_EQ (valueText::time (1.0f), "1.0 s");
    // Seconds are shown with one decimal, so 1.26 rounds to 1.3 s.
    EXPECT_EQ (valueText::time (1.26f), "1.3 s");
}

TEST (ValueText, ModulatorPitchFollowsThePitchTrackingMode)
{
    ProcessorHarness harness;
    auto& processor = harness.processor();

    // The value of md1 decides how qt1 is shown: at 2 the plain value picks a ratio from a list,
    // and at 0 it shows a frequency in Hz.
    harness.set (Param::md1, 2.0f);
    EXPECT_EQ (textOf (processor, "qt1", 1.0f), "7 xP");
    EXPECT_EQ (textOf (processor, "qt1", 0.0f), "1/6 xP");
    EXPECT_EQ (textOf (processor, "qt1", 0.5f), "2 xP"); // 5.5 rounds up to the entry above

    harness.set (Param::md1, 0.0f);
    EXPECT_EQ (textOf (processor, "qt1", 0.0f), "10 Hz");
    EXPECT_EQ (textOf (processor, "qt1", 1.0f), "16000 Hz");
}

TEST (ValueText, SweepTimeUsesThePreparedSampleRate)
{
    ProcessorHarness harness (96000.0, 256);
    // (96000.001 * 6.3 + 128) / 96000.001 * 1000 = 6301.33
    EXPECT_EQ (textOf (harness.processor(), "pt1", 1.0f), "6301 ms");
}

TEST (ValueText, DelayShowsTheDivisionWhenSyncedAndTheTimeInEffectOtherwise)
{
    ProcessorHarness harness;
    auto& processor = harness.processor();

    EXPECT_EQ (textOf (processor, "delay", 0.7f), "0 ms"); // nothing processed yet

    // When unsynced, the delay text shows delaySecondsInEffect rather than the parameter's value,
    // so 0.0 and 1.0 both show 200 ms.
    processor.delaySecondsInEffect = 0.2f;
    EXPECT_EQ (textOf (processor, "delay", 0.0f), "200 ms");
    EXPECT_EQ (textOf (processor, "delay", 1.0f), "200 ms");

    // With fxsync on, the same values select a tempo division instead of a time.
    harness.set (Param::fxsync, 1.0f);
    EXPECT_EQ (textOf (processor, "delay", 1.0f), "1/4");
    EXPECT_EQ (textOf (processor, "delay", 0.11f), "1/32");
    EXPECT_EQ (textOf (processor, "delay", 0.5f), "1/8T");
    EXPECT_EQ (textOf (processor, "delay", 0.6f), "1/16D");
}

TEST (TempoDivision, GivesLabelAndFractionOfAWholeNote)
{
    struct Case
    {
        float index;
        const char* label;
        double fraction;
    };

    // The index is truncated, so 4.9 gives the entry for 4; indices out of range, and NaN, give a
    // blank label and a whole note.
    const Case cases[] = {
        { 0.0f, "1/32", 1.0 / 32 }, { 1.0f, "1/16T", 1.0 / 24 }, { 2.0f, "1/32D", 3.0 / 64 },
        { 3.0f, "1/16", 1.0 / 16 }, { 4.9f, "1/8T", 1.0 / 12 },  { 5.0f, "1/16D", 3.0 / 32 },
        { 6.0f, "1/8", 1.0 / 8 },   { 7.0f, "1/4T", 1.0 / 6 },   { 8.0f, "1/8D", 3.0 / 16 },
        { 9.0f, "1/4", 1.0 / 4 },   { 10.0f, " ", 1.0 },         { -1.0f, " ", 1.0 },
        { std::numeric_limits<float>::quiet_NaN(), " ", 1.0 },
    };

    for (const auto& c : cases)
    {
        juce::String label;
        EXPECT_DOUBLE_EQ (tempoDivision (c.index, label), c.fraction) << c.index;
        EXPECT_EQ (label, c.label) << c.index;
    }
}

TEST (TempoDivision, LengthWithoutLabelAgreesEverywhere)
{
    for (const auto index : { -2.0f, -0.5f, 0.0f, 0.99f, 3.0f, 6.5f, 9.0f, 9.99f, 10.0f, 1.0e9f, std::numeric_limits<float>::quiet_NaN() })
    {
        juce::String label;
        // tempoDivisionLength must return the same fraction as tempoDivision for every input,
        // including out-of-range values and NaN, so callers that need no label get the same
        // lengths.
        EXPECT_EQ (tempoDivisionLength (index), tempoDivision (index, label)) << index;
    }
}
