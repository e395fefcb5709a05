// Loading presets while a chord is held: no click at the change, and no note left hanging.
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
/** Largest step between neighbouring samples of the left channel in [from, to). */
float largestStep (const juce::AudioBuffer<float>& audio, int from, int to)
{
    float largest = 0.0f;
    const auto* samples = audio.getReadPointer (0);

    for (int i = std::max (1, from); i < std::min (to, audio.getNumSamples()); ++i)
        largest = std::max (largest, std::abs (samples[i] - samples[i - 1]));

    return largest;
}

juce::MidiBuffer chordOn()
{
    juce::MidiBuffer midi;
    for (const auto note : { 48, 55, 60, 64, 72, 84 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.9f), 0);
    return midi;
}

juce::MidiBuffer chordOff()
{
    juce::MidiBuffer midi;
    for (const auto note : { 48, 55, 60, 64, 72, 84 })
        midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
    return midi;
}
/** A chord held on a sustaining pad, then a preset loaded while the keys stay down. */
struct HeldChord
{
    HeldChord() : manager (harness.processor().presetManager), rate (static_cast<int> (harness.sampleRate))
    {
        for (const auto& preset : manager.presets)
            if (preset->name == "Soft Sine Pad")
                pad = preset.get();

        if (pad == nullptr)
            throw std::runtime_error ("no sustaining pad in the library");
    }

    /** The audio just before and just after loading the preset. */
    std::pair<juce::AudioBuffer<float>, juce::AudioBuffer<float>> load (kestrune::Preset& preset)
    {
        manager.loadPreset (pad);
        harness.render (chordOn(), rate / 2);
        auto before = harness.render ({}, rate / 10);
        manager.loadPreset (&preset);
        return { std::move (before), harness.render ({}, rate / 4) };
    }

    ProcessorHarness harness;
    kestrune::PresetManager& manager;
    const int rate;
    kestrune::Preset* pad = nullptr;
};
} // namespace

TEST (PresetLoadWhilePlaying, HeldNotesEndAfterTheirKeysWhateverPresetWasLoaded)
{
    HeldChord held;
    auto& harness = held.harness;

    // Loading switches the arpeggiator on or off under held keys in some of these.
    for (const auto& preset : held.manager.presets)
    {
        const auto [before, after] = held.load (*preset);
        EXPECT_TRUE (std::isfinite (after.getMagnitude (0, after.getNumSamples()))) << preset->name;

        harness.render (chordOff(), harness.blockSize);

        for (int second = 0; second < 30 && harness.activeVoices() > 0; ++second)
            harness.render ({}, held.rate);

        EXPECT_EQ (harness.activeVoices(), 0) << preset->name << ": notes hang after their keys were let go";
    }
}

// Held voices take the new values at once; without the fade into the new sound the step at the
// change reached 3 to 10 times the sound's own steepest steps for about half of the library.
TEST (PresetLoadWhilePlaying, TheStepAtALoadStaysWithinTheSoundsOwnSteps)
{
    HeldChord held;
    auto& harness = held.harness;
    const auto rate = held.rate;

    for (const auto& preset : held.manager.presets)
    {
        const auto [before, after] = held.load (*preset);

        // The step right at the change against the steepest steps of the sound around it.
        const auto steady = std::max (largestStep (before, 0, before.getNumSamples()), largestStep (after, rate / 20, after.getNumSamples()));
        const auto atChange = std::max (std::abs (after.getSample (0, 0) - before.getSample (0, before.getNumSamples() - 1)),
                                        largestStep (after, 0, rate / 20));
        EXPECT_LE (atChange, std::max (2.0f * steady, 0.05f)) << preset->name << ": steady " << steady;

        harness.render (chordOff(), harness.blockSize);
        harness.render ({}, 2 * rate);
    }
}

// A load the audio thread meets halfway: one block renders with half of the new values, the next
// with all of them. Both steps must be faded.
TEST (PresetLoadWhilePlaying, ALoadSeenAcrossTwoBlocksStillHasNoStep)
{
    HeldChord held;
    auto& harness = held.harness;

    for (const auto* name : { "Muted Wood Pluck", "Felt Piano Keys", "Random Bubble Arp" })
    {
        const kestrune::Preset* preset = nullptr;

        for (const auto& p : held.manager.presets)
            if (p->name == name)
                preset = p.get();

        ASSERT_NE (preset, nullptr) << name;

        std::vector<std::pair<Param::Index, float>> values;

        for (size_t row = 0; row < parameterTable.size(); ++row)
            if (const auto* param = preset->getChildByAttribute ("id", parameterTable[row].id))
                values.emplace_back (static_cast<Param::Index> (row), static_cast<float> (param->getDoubleAttribute ("value")));

        held.manager.loadPreset (held.pad);
        harness.render (chordOn(), held.rate / 2);
        const auto before = harness.render ({}, held.rate / 10);
        juce::AudioBuffer<float> firstBlock;

        {
            const SoundChangeMark::Scope changing (held.manager.soundChange);
            const auto half = values.size() / 2;

            for (size_t i = 0; i < half; ++i)
                harness.set (values[i].first, values[i].second);

            firstBlock = harness.render ({}, harness.blockSize);

            for (size_t i = half; i < values.size(); ++i)
                harness.set (values[i].first, values[i].second);
        }

        const auto after = harness.render ({}, held.rate / 4);
        const auto steady = std::max (largestStep (before, 0, before.getNumSamples()), largestStep (after, held.rate / 20, after.getNumSamples()));
        const auto lastBefore = before.getSample (0, before.getNumSamples() - 1);
        const auto lastOfFirst = firstBlock.getSample (0, firstBlock.getNumSamples() - 1);
        const auto atChange = std::max ({ std::abs (firstBlock.getSample (0, 0) - lastBefore), largestStep (firstBlock, 0, firstBlock.getNumSamples()),
                                          std::abs (after.getSample (0, 0) - lastOfFirst), largestStep (after, 0, held.rate / 20) });
        EXPECT_LE (atChange, std::max (2.0f * steady, 0.05f)) << name << ": steady " << steady;

        harness.render (chordOff(), harness.blockSize);
        harness.render ({}, 2 * held.rate);
    }
}
