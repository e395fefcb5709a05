/*
 * Loads the built VST3 bundle through the hosting loader and checks what a host sees: its name,
 * MIDI flags, a single stereo output bus, and a parameter list of the table's rows followed by the
 * wrapper's own entries. A block of silence must render finite samples. A second test checks that
 * the program list matches the factory programs and that choosing one, after a few blocks and
 * message pumping, gives the host the same parameter values a fresh processor reaches through
 * setCurrentProgram.
 */
#include "MessagePump.h"
#include "PluginLoader.h"
#include "common/ParameterTable.h"
#include "engine/PlainSynthAudioProcessor.h"
#include "presets/FactoryPrograms.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// The binary sits three folders below the bundle, so three parents lead back to the bundle folder
// the loader opens.
juce::File builtVst3Bundle()
{
    // .../Tarnowick.vst3/Contents/<arch>/Tarnowick.so
    return juce::File (TARNOWICK_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
}
} // namespace

TEST (Vst3Binary, LoadsWithItsNameBusesAndParametersAndRendersSilenceFinite)
{
    juce::String error;
    auto plugin = hosting::loadPlugin (builtVst3Bundle(), 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    EXPECT_EQ (plugin->getName(), "Tarnowick");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());

    EXPECT_EQ (plugin->getBusCount (true), 0);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    // Ours are the first 57, in table order. The VST3 wrapper appends a bypass parameter, the
    // program list's parameter (the factory sounds) and the parameters that carry MIDI
    // controllers, since VST3 has no controller events.
    const auto& parameters = plugin->getParameters();
    // More than 59 means at least one MIDI CC parameter follows bypass and program.
    ASSERT_GT (parameters.size(), 59);
    EXPECT_EQ (parameters[57]->getName (100), "Bypass");
    EXPECT_EQ (parameters[58]->getName (100), "Program");

    for (int i = 59; i < parameters.size(); ++i)
        ASSERT_TRUE (parameters[i]->getName (100).startsWith ("MIDI CC ")) << i;

    std::set<juce::String> ids;

    for (int i = 0; i < 57; ++i)
    {
        const auto& row = parameterTable[static_cast<size_t> (i)];
        EXPECT_EQ (parameters[i]->getName (100), row.name) << i;
        EXPECT_TRUE (parameters[i]->isAutomatable()) << row.id;

        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[i]);
        ASSERT_NE (hosted, nullptr);
        // set::insert reports false on a repeat, so any id shared among the first 57 fails here.
        EXPECT_TRUE (ids.insert (hosted->getParameterID()).second) << row.id;
    }

    plugin->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);
    plugin->releaseResources();

    // Only finiteness is checked, not silence.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
}

TEST (Vst3Binary, ItsProgramListIsTheFactorySoundsAndAChosenOneLoads)
{
    juce::String error;
    auto plugin = hosting::loadPlugin (builtVst3Bundle(), 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    ASSERT_EQ (plugin->getNumPrograms(), kestrune::factoryPrograms::count());

    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        EXPECT_EQ (plugin->getProgramName (i), kestrune::factoryPrograms::name (i)) << i;

    // The host sees the program's values: those of a fresh instance that loaded it.
    // The choice reaches the plug-in through its program parameter, with the next block.
    const auto index = *kestrune::factoryPrograms::indexOf ("Drop Bass");
    plugin->prepareToPlay (48000.0, 512);
    plugin->setCurrentProgram (index);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // The program choice reaches the plug-in with a block, and pumping messages between blocks
    // lets the resulting parameter updates reach the host-side objects before they are read.
    for (int block = 0; block < 4; ++block)
    {
        plugin->processBlock (buffer, midi);
        pumpMessages (50);
    }

    plugin->releaseResources();
    EXPECT_EQ (plugin->getCurrentProgram(), index);

    PlainSynthAudioProcessor reference;
    reference.setCurrentProgram (index);
    int changed = 0;

    for (int i = 0; i < Param::count; ++i)
    {
        const auto expected = reference.getParameters()[i]->getValue();
        EXPECT_NEAR (plugin->getParameters()[i]->getValue(), expected, 1.0e-6f) << parameterTable[static_cast<size_t> (i)].id;
        // Counts the parameters the program moves away from their defaults, so that more than five
        // proves the program really changed something.
        changed += expected != reference.getParameters()[i]->getDefaultValue() ? 1 : 0;
    }

    EXPECT_GT (changed, 5);
}
