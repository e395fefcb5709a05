// The voice engine against stored renders of every factory preset, the default sound and a
// heavy sound (2B filter with the LFO moving the cutoff, oversampled). Work that only makes the
// voices cheaper must leave these as they were: the default sounds within -100 dB, anything
// through the 2B filter within -70 dB (its coefficients may come from an approximation).
//
// Excerpts around the note starts, the steady part, a note-off and the tail are kept, not the
// whole renders, so the stored data stays small. After a deliberate change of the sound, write
// them again with
//   tarnowick_tests --write-references
#include "support/ProcessorHarness.h"
#include "support/ReferenceWav.h"
#include "support/ReferenceWriters.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

namespace
{
const juce::File referenceFolder { juce::String (TARNOWICK_REFERENCE_RENDER_DIR) };
const juce::File presetFolder { juce::String (TARNOWICK_FACTORY_PRESET_DIR) };

constexpr double sampleRate = 48000.0;
constexpr int renderLength = 40000;
constexpr int releaseAt = 26000;
constexpr int excerptLength = 1024;
constexpr int excerptStarts[] { 0, 6000, 18000, releaseAt, 34000 };

struct Sound
{
    juce::String name;
    juce::File preset;                                     // none: the default sound
    std::vector<std::pair<Param::Index, float>> settings;  // on top of the preset
};

/** Oversampled, 2B filter, the LFO on every target: what costs most per voice. */
const std::vector<std::pair<Param::Index, float>> heavySettings {
    { Param::oversmpld, 1.0f }, { Param::bpfilter1, 0.5f }, { Param::lfowave, 0.25f }, { Param::lforate, 0.5f },
    { Param::lfoend, 0.3f }, { Param::lfoquantize, 0.5f }, { Param::lfomix, 0.5f }, { Param::lfovolume, 0.5f },
    { Param::lfoshift, 0.5f },
};

std::vector<Sound> sounds()
{
    std::vector<Sound> all { { "default", {}, {} },
                             { "heavy", {}, heavySettings },
                             { "pulse at the host rate", {}, { { Param::oversmpld, 0.0f }, { Param::md1, 2.0f },
                                                               { Param::hr1, 0.5f }, { Param::pl1, 0.4f } } } };
    const auto built = static_cast<std::ptrdiff_t> (all.size());

    for (const auto& file : presetFolder.findChildFiles (juce::File::findFiles, false, "*.xml"))
        all.push_back ({ file.getFileNameWithoutExtension(), file, {} });

    std::sort (all.begin() + built, all.end(), [] (const Sound& a, const Sound& b) { return a.name < b.name; });
    return all;
}

/** Things that differ from run to run are turned off: noise, the random LFO wave, the
    arpeggiator (it follows a tempo shared between instances) and the effects' tails. */
void makeRepeatable (ProcessorHarness& harness)
{
    harness.set (Param::ss1, 0.0f);
    harness.set (Param::arpon, 0.0f);
    harness.set (Param::fxon, 0.0f);

    if (static_cast<int> (harness.get (Param::lfowave) * 4.0f) >= 4)
        harness.set (Param::lfowave, 0.25f);
}

/** Four notes from the bass to the top, a fifth note later, all released together. */
juce::MidiBuffer phrase()
{
    juce::MidiBuffer midi;

    for (const auto note : { 36, 55, 64, 84 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);

    midi.addEvent (juce::MidiMessage::noteOn (1, 96, static_cast<juce::uint8> (70)), excerptStarts[1] + 100);

    for (const auto note : { 36, 55, 64, 84, 96 })
        midi.addEvent (juce::MidiMessage::noteOff (1, note), releaseAt + 100);

    return midi;
}

/** The excerpts of the left channel, one after another. */
std::vector<float> renderExcerpts (const Sound& sound, bool& filtered)
{
    ProcessorHarness harness (sampleRate, 512);

    if (sound.preset.existsAsFile())
        if (const auto xml = juce::parseXML (sound.preset))
            harness.processor().parameterTree.replaceState (juce::ValueTree::fromXml (*xml));

    makeRepeatable (harness);

    for (const auto& [row, value] : sound.settings)
        harness.set (row, value);

    filtered = static_cast<int> (harness.get (Param::bpfilter1) * 4.0f) > 0;
    const auto audio = harness.render (phrase(), renderLength);
    std::vector<float> excerpts;

    for (const auto start : excerptStarts)
    {
        const auto part = measure::samples (audio, 0, start, excerptLength);
        excerpts.insert (excerpts.end(), part.begin(), part.end());
    }

    return excerpts;
}

juce::File referenceFile (const Sound& sound)
{
    return referenceFolder.getChildFile (sound.name + ".wav");
}

} // namespace

TEST (ReferenceRender, EverySoundMatchesItsStoredRender)
{
    const auto all = sounds();
    ASSERT_GT (all.size(), 30u);

    double largest[2] { -400.0, -400.0 };   // without, with the 2B filter

    for (const auto& sound : all)
    {
        SCOPED_TRACE (sound.name.toStdString());

        bool filtered = false;
        const auto rendered = renderExcerpts (sound, filtered);
        const auto reference = referenceWav::read (referenceFile (sound));
        ASSERT_EQ (reference.size(), rendered.size());
        ASSERT_GT (measure::rms (reference), 1.0e-4);   // a silent reference would prove nothing

        const auto difference = measure::differenceDb (rendered, reference);
        EXPECT_LT (difference, filtered ? -70.0 : -100.0);
        largest[filtered ? 1 : 0] = std::max (largest[filtered ? 1 : 0], difference);
    }

    std::cout << "largest difference from the stored renders: " << largest[0] << " dB, through the 2B filter "
              << largest[1] << " dB\n";
}

TEST (ReferenceRender, RendersAreRepeatable)
{
    // What the stored renders rely on: the same sound twice gives the same samples.
    bool filtered = false;
    const Sound heavy { "heavy", {}, heavySettings };
    EXPECT_EQ (renderExcerpts (heavy, filtered), renderExcerpts (heavy, filtered));
}

const referenceWriters::Registration writer ("voice", []
{
    auto written = static_cast<bool> (referenceFolder.createDirectory());
    for (const auto& sound : sounds())
    {
        bool filtered = false;
        written = written && referenceWav::write (referenceFile (sound), renderExcerpts (sound, filtered), sampleRate);
    }
    return written;
});
