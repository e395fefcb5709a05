/*
 * Checks the parameters the host sees against a table of expected rows. Each row gives ID, name,
 * range, default, step and skew, and its index must equal the host index. Two more tests check the
 * skew mapping on attack1 and that each raw value set through the harness reads back unchanged.
 */
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
// interval 0 means continuous; skew is the power that the normalisable range applies, and 1 is
// linear.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    float min, max, defaultValue, interval, skew;
};

// What the host must see, row by row (the row index is the host index).
const ExpectedParameter expected[] = {
    { "ps1", "Start", 0, 1, 0.5f, 0, 1 },
    { "pe1", "End", 0, 1, 0.5f, 0, 1 },
    { "pt1", "Time", 0, 1, 0, 0, 1 },
    { "hr1", "Width", 0, 1, 0.304f, 0, 1 },
    { "qt1", "Pitch", 0, 1, 0.5f, 0, 1 },
    { "md1", "PitchTrack", 0, 2, 1, 1, 1 },
    { "pl1", "Mod Mix", 0, 1, 0, 0, 1 },
    { "ss1", "Noise", 0, 1, 0, 1, 1 },
    { "sv1", "Noise Vol", 0.001f, 0.8f, 0.001f, 0, 1 }, // default 0 lies below the range
    { "attack1", "A", 0.001f, 2, 0.01f, 0, 0.4f },
    { "decay1", "D", 0.001f, 4, 0.5f, 0, 0.4f },
    { "sustain1", "S", 0, 1, 0.5f, 0, 1 },
    { "release1", "R", 0.01f, 8, 0.1f, 0, 0.4f },
    { "velocity1", "Velo", 0, 1, 0, 0.1f, 1 },
    { "squaredenv", "Fast Env", 0, 1, 0, 1, 1 },
    { "env2harmonics", "Env Har", -1, 1, 0, 0.1f, 1 },
    { "velo2harmonics", "Velo Har", 0, 1, 0, 1, 1 },
    { "keyxtrack", "KeyNum", 48, 96, 96, 1, 1 },
    { "gainatkey", "Gain@Key", 0.01f, 1, 1, 0.01f, 1 },
    { "volume1", "Gain", 0, 1, 1, 0.001f, 1 },
    { "bpfilter1", "2B Filter", 0, 1, 0, 0.25f, 1 },
    { "envfilter1", "env Filter", -1, 1, 1, 0.1f, 1 },
    { "qafilter1", "Reso", 0, 1, 0.5f, 0, 1 },
    { "fffilter1", "shift Hz", -24, 24, 0, 1, 1 },
    { "crap", "Sat", 0, 1, 0, 1, 1 },
    { "arprate", "Rate arp", 0, 9, 6, 1, 1 },
    { "arpmode", "Mode", 0, 5, 0, 1, 1 },
    { "arpVelo", "Velo Pattern", 0, 4, 0, 1, 1 },
    { "arpmult", "Rate xN ", 1, 12, 1, 1, 1 },
    { "arpshift", "Flam or Swing", -50, 50, 0, 1, 1 },
    { "arpjump", "ST jump", -12, 12, 0, 1, 1 },
    { "arpon", "Arp/Retrig On", 0, 1, 0, 1, 1 },
    { "lfowave", "LFO", 0, 1, 0, 0.25f, 1 },
    { "lforate", "Rate", 0, 1, 0, 0, 1 },
    { "lfoend", "pitch depth", 0, 1, 0, 0, 1 },
    { "lfoquantize", "depth 2", 0, 1, 0, 0, 1 },
    { "lfo2quantize", "send 2 Width", 0, 1, 0, 1, 1 },
    { "lfomix", "mix depth", 0, 1, 0, 0, 1 },
    { "lfovolume", "gain depth", 0, 1, 0, 0, 1 },
    { "lfoshift", "shift depth", 0, 1, 0, 0, 1 },
    { "delay", "delay", 0, 1, 0, 0, 1 },
    { "regen", "regen", 0, 1, 0, 0, 1 },
    { "mod", "mod", 0, 1, 0, 0, 0.8f },
    { "shimmer", "shim", 0, 1, 0, 0, 1 },
    { "mix", "mix", 0, 1, 0, 0, 1 },
    { "fxon", "fx on", 0, 1, 0, 1, 1 },
    { "fxsync", "fx sync", 0, 1, 0, 1, 1 },
    { "oversmpld", "oversampled", 0, 1, 1, 1, 1 },
    { "oscfix", "Beating", -0.005f, 0.005f, 0, 0, 1 },
    { "nfhertz", "notch filter", 109, 8000, 109, 1, 0.4f },
    { "nfon", "NF On", 0, 1, 0, 1, 1 },
    { "hphertz", "hp filter", 20, 2500, 40, 1, 0.4f },
    { "volume2", "main out", -24, 6, 0, 2, 1 },
    { "pbrange", "Pitchbend", 1, 12, 5, 1, 1 },
    { "mwtarget", "ModWheel", 0, 44, 0, 1, 1 },
    { "numvoices", "Voices", 1, 25, 16, 1, 1 },
    { "gliderate", "Glide", 4, 1000, 200, 1, 0.5f },
};
} // namespace

TEST (ParameterTable, HostSeesEveryRowInOrderWithItsRangeDefaultAndSkew)
{
    PlainSynthAudioProcessor processor;
    const auto& parameters = processor.getParameters();

    // Both counts are checked first, so a mismatch stops the test before indexing the table.
    ASSERT_EQ (parameters.size(), 57);
    ASSERT_EQ (std::size (expected), 57u);

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& row = expected[i];
        SCOPED_TRACE (row.id);

        // Every parameter, stepped or not, must be an AudioParameterFloat.
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), row.id);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        // A length limit of 100 asks for the full name, untruncated.
        EXPECT_EQ (parameter->getName (100), row.name);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_TRUE (parameter->isAutomatable());

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.min);
        EXPECT_FLOAT_EQ (range.end, row.max);
        EXPECT_FLOAT_EQ (range.interval, row.interval);
        EXPECT_FLOAT_EQ (range.skew, row.skew);
        EXPECT_FALSE (range.symmetricSkew);

        // The default is stored normalised. It is read through the base-class interface and mapped
        // back to a plain value for the comparison.
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (static_cast<juce::AudioProcessorParameter*> (parameter)->getDefaultValue()), row.defaultValue);
        // The processor's own value lookup must give the same plain default.
        EXPECT_FLOAT_EQ (processor.value (static_cast<Param::Index> (i)), row.defaultValue);
    }
}

TEST (ParameterTable, SkewMapsProportionThroughItsInversePower)
{
    PlainSynthAudioProcessor processor;
    auto* attack = processor.parameterTree.getParameter ("attack1");

    // min + (max - min) * p^(1/s) with s = 0.4
    EXPECT_NEAR (attack->convertFrom0to1 (0.5f), 0.001 + (2.0 - 0.001) * std::pow (0.5, 1.0 / 0.4), 1e-5);
}

TEST (ParameterTable, RawValuesFollowTheTreeInTableOrder)
{
    ProcessorHarness harness;

    // Param::Index and parameterTable share the order, so row i sets and reads the same parameter
    // at its maximum.
    for (int i = 0; i < Param::count; ++i)
    {
        const auto& row = parameterTable[static_cast<size_t> (i)];
        const auto target = static_cast<float> (row.max);
        harness.set (static_cast<Param::Index> (i), target);
        EXPECT_FLOAT_EQ (harness.get (static_cast<Param::Index> (i)), target) << row.id;
    }
}
