// A voice object that has never played sounds exactly like one that has: nothing a note leaves
// behind, nor the values a voice is built with, may reach the next note.
#include "support/ProcessorHarness.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

namespace
{
/** The preset's sound with noise, the LFO and the space effects off: the LFO runs free and
    rightly keeps its phase from note to note, and the effects keep their own tails. */
void loadSound (ProcessorHarness& harness, const char* presetName)
{
    if (presetName != nullptr)
    {
        const juce::File file (juce::String (TARNOWICK_FACTORY_PRESET_DIR) + "/" + presetName + ".xml");
        const auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr) << presetName;
        harness.processor().parameterTree.replaceState (juce::ValueTree::fromXml (*xml));
    }

    harness.set (Param::ss1, 0.0f);
    harness.set (Param::lfowave, 0.0f);
    harness.set (Param::fxon, 0.0f);
}

juce::MidiBuffer note (int number, int offSample = -1)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, number, static_cast<juce::uint8> (100)), 0);

    if (offSample >= 0)
        midi.addEvent (juce::MidiMessage::noteOff (1, number), offSample);

    return midi;
}
} // namespace

TEST (FreshVoice, FirstNoteOfAVoiceMatchesALaterOne)
{
    constexpr int window = 4800; // the first 100 ms at 48 kHz

    for (const auto* preset : { static_cast<const char*> (nullptr), "Clav Snap Keys", "Kalimba Drop", "Muted Wood Pluck",
                                "Slow Sweep Pad", "Rubber Pluck Bass", "Glass Harp Pluck" })
    {
        SCOPED_TRACE (preset != nullptr ? preset : "default sound");

        ProcessorHarness fresh;
        loadSound (fresh, preset);
        const auto first = measure::samples (fresh.render (note (60), window), 0);

        // The same note played, released and died away on the same voice objects, then again.
        ProcessorHarness used;
        loadSound (used, preset);
        used.render (note (60, 24000), 48000);

        for (int blocks = 0; used.activeVoices() > 0 && blocks < 2000; ++blocks)
            used.render ({}, 512);

        ASSERT_EQ (used.activeVoices(), 0);
        used.render ({}, 48000); // the output stage's filters settle too
        const auto again = measure::samples (used.render (note (60), window), 0);

        ASSERT_GT (measure::rms (again), 1.0e-4);
        EXPECT_LT (measure::differenceDb (first, again), -80.0);
    }
}
