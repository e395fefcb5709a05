// An LV2 host learns the plug-in's values only from what the plug-in reports on its output
// port: every value must be reported once the instance runs, and again after the host restores
// a state or a preset, whether or not the value changed.
#include "RawLv2Host.h"
#include "common/ParameterTable.h"
#include "engine/PlainSynthAudioProcessor.h"
#include "presets/FactoryPrograms.h"

#include <gtest/gtest.h>

namespace
{
// Settings handed to RawLv2Host; every run below uses blocks of exactly blockSize samples.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** Every parameter's plain value in an instance of the instrument made here. */
std::map<juce::String, float> valuesOf (juce::AudioProcessor& processor)
{
    std::map<juce::String, float> values;

    // Only ranged parameters are collected, each converted from its normalised value to its plain
    // value, so that comparisons are made in plain units.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->paramID] = ranged->convertFrom0to1 (ranged->getValue());

    return values;
}

juce::String stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block.toBase64Encoding();
}

void expectValues (const std::map<juce::String, float>& reported, const std::map<juce::String, float>& expected)
{
    // With the sizes equal and every expected id found, the report holds exactly the expected ids
    // and no others.
    ASSERT_EQ (reported.size(), expected.size());

    for (const auto& [id, value] : expected)
    {
        const auto found = reported.find (id);
        ASSERT_NE (found, reported.end()) << id;
        EXPECT_FLOAT_EQ (found->second, value) << id;
    }
}

class Lv2ValueReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test needs a loaded, active instance; a failed load ends the test here.
        ASSERT_TRUE (host.isLoaded()) << host.getError();
        host.activate();
    }

    void TearDown() override
    {
        // Deactivates only a loaded instance, because SetUp may have stopped before activation.
        if (host.isLoaded())
            host.deactivate();
    }

    RawLv2Host host { juce::File (TARNOWICK_LV2_BINARY), sampleRate, blockSize, 2 };
};
} // namespace

TEST_F (Lv2ValueReport, EveryValueAfterActivationAndWhenTheHostAsksAndNoneOtherwise)
{
    PlainSynthAudioProcessor fresh;
    const auto defaults = valuesOf (fresh);
    ASSERT_EQ (defaults.size(), parameterTable.size());

    // The first run after activation reports every value, and a following run with no request
    // reports nothing.
    expectValues (host.run (blockSize), defaults);
    EXPECT_TRUE (host.run (blockSize).empty());

    // The second argument true stands for a request from the host, which is answered with every
    // value again.
    expectValues (host.run (blockSize, true), defaults);
    EXPECT_TRUE (host.run (blockSize).empty());

    host.deactivate();
    // A new activation reports every value again.
    host.activate();
    expectValues (host.run (blockSize), defaults);
}

TEST_F (Lv2ValueReport, ARestoredStateIsReportedWholeChangedOrNot)
{
    host.run (blockSize);

    PlainSynthAudioProcessor reference;
    const auto unchanged = stateOf (reference);
    reference.parameterTree.getParameterAsValue ("volume2") = -7.0f;
    reference.parameterTree.getParameterAsValue ("numvoices") = 3.0f;
    const auto changed = stateOf (reference);

    // Restoring the unchanged state, then the changed one, then the unchanged one again checks
    // that a state whose values are already current is still reported in full.
    for (const auto& state : { unchanged, changed, unchanged })
    {
        ASSERT_TRUE (host.restoreStateString (state));
        PlainSynthAudioProcessor restored;
        juce::MemoryBlock block;
        block.fromBase64Encoding (state);
        // The expected values come from loading the same state into a separate instance.
        restored.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

        expectValues (host.run (blockSize), valuesOf (restored));
    }

    // What the host stores is what it restored.
    EXPECT_EQ (host.storeStateString(), unchanged);
}

TEST_F (Lv2ValueReport, AProgramTheHostPicksIsReportedWhole)
{
    host.run (blockSize);
    ASSERT_GT (kestrune::factoryPrograms::count(), 1);

    // Program 1, then the last program, then program 1 again, so that a program picked twice is
    // still reported in full.
    for (const auto index : { 1, kestrune::factoryPrograms::count() - 1, 1 })
    {
        SCOPED_TRACE (kestrune::factoryPrograms::name (index));
        ASSERT_TRUE (host.restoreProgram (index));

        PlainSynthAudioProcessor reference;
        reference.setCurrentProgram (index);
        expectValues (host.run (blockSize), valuesOf (reference));
    }
}
