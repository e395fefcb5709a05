/*
 * Tests the processor as a host sees it: its name, MIDI flags and single stereo output bus, and
 * the one bus layout it accepts. It also covers where it makes its data folder and how failures
 * reach the log without a display, mod-wheel routing, the pitch-wheel factor, syncing host notes
 * to the on-screen keyboard, and silence with no voices. The last test checks that a restored
 * state sounds the same whether it was restored before or after prepare, or played after earlier
 * silence and a second prepare.
 */
#include "engine/PitchWheel.h"
#include "engine/UserMessage.h"
#include "support/LogCapture.h"
#include "support/ProcessorHarness.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

TEST (ProcessorFrame, AnswersTheHostAsAnInstrument)
{
    PlainSynthAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Tarnowick");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.hasEditor());
    // The programs are the factory sounds: see FactoryProgramsTest.
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    ASSERT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

TEST (ProcessorFrame, SupportsOnlyAStereoOutputWithoutInput)
{
    PlainSynthAudioProcessor processor;

    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    // Only one stereo output with no input is accepted. The three variants below, mono, an added
    // input and a second output, are each rejected.
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout));

    auto mono = layout;
    mono.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    EXPECT_FALSE (processor.checkBusesLayoutSupported (mono));

    auto withInput = layout;
    withInput.inputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_FALSE (processor.checkBusesLayoutSupported (withInput));

    auto twoOutputs = layout;
    twoOutputs.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_FALSE (processor.checkBusesLayoutSupported (twoOutputs));
}

TEST (ProcessorFrame, DataFolderLiesInTheConfigFolderWithoutABackslash)
{
    const auto home = juce::File ("~").getFullPathName();
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName();
    {
        PlainSynthAudioProcessor processor;
        // The default sits under the home folder's .config and uses forward slashes only.
        EXPECT_EQ (processor.dataFolderPath, home + "/.config/Kestrune Data/Tarnowick");
        EXPECT_FALSE (processor.dataFolderPath.containsChar ('\\'));
        EXPECT_TRUE (processor.dataFolder.isDirectory());
        EXPECT_EQ (processor.legacyDataFolderPath, appData + "\\Kestrune Data/Tarnowick") << "where earlier versions kept it";
    }

    const auto configured = juce::File::createTempFile ("tarnowick-config");
    // An absolute XDG_CONFIG_HOME replaces ~/.config. The temp file path is only a name, and the
    // processor creates the folder beneath it.
    setenv ("XDG_CONFIG_HOME", configured.getFullPathName().toRawUTF8(), 1);
    {
        PlainSynthAudioProcessor processor;
        EXPECT_EQ (processor.dataFolderPath, configured.getFullPathName() + "/Kestrune Data/Tarnowick");
        EXPECT_TRUE (processor.dataFolder.isDirectory());
    }
    // A relative value is ignored, and the path falls back to the home default.
    setenv ("XDG_CONFIG_HOME", "relative/path", 1);
    {
        PlainSynthAudioProcessor processor;
        EXPECT_EQ (processor.dataFolderPath, home + "/.config/Kestrune Data/Tarnowick") << "a relative path is not a folder to use";
    }
    // The variable is unset and the folder removed so that later tests see the default location.
    unsetenv ("XDG_CONFIG_HOME");
    configured.deleteRecursively();
}

TEST (ProcessorFrame, DataFolderFailureIsLoggedWhenHeadlessAndConstructionGoesOn)
{
    // a file where the maker's folder should be makes the product folder impossible to create
    const auto makerFolder = juce::File ("~/.config/Kestrune Data");
    // An ordinary file takes the maker folder's place, so the product folder beneath it cannot be
    // created.
    makerFolder.deleteRecursively();
    ASSERT_TRUE (makerFolder.getParentDirectory().createDirectory());
    ASSERT_TRUE (makerFolder.replaceWithText ("in the way"));

    const NoDisplay headless;
    const LogCapture log;
    {
        PlainSynthAudioProcessor processor;
        EXPECT_FALSE (processor.dataFolder.isDirectory());
        // Construction still finishes with all 57 parameters.
        EXPECT_EQ (processor.getParameters().size(), 57);
    }

    // The file is removed before ASSERT_EQ, because a failed assertion returns early and would
    // leave it in place.
    makerFolder.deleteFile();
    ASSERT_EQ (log.lines.size(), 1);
    // The single log line starts with the path that failed, followed by ": ".
    EXPECT_TRUE (log.lines[0].startsWith (makerFolder.getFullPathName() + "/Tarnowick: "));
}

TEST (ProcessorFrame, MessagesGoToTheLogWithoutADisplay)
{
    const NoDisplay headless;
    const LogCapture log;

    EXPECT_FALSE (canShowMessageBox());
    showUserMessage ("Title", "text");

    ASSERT_EQ (log.lines.size(), 1);
    // Title and text are joined by ": ".
    EXPECT_EQ (log.lines[0], "Title: text");
}

TEST (ProcessorFrame, ModWheelDrivesTheTargetRow)
{
    struct Case
    {
        float target;
        int wheel;
        Param::Index driven;
        float expectedNormalised;
    };

    // mwtarget 0 drives ps1, 44 drives mix and 9 drives attack1. The driven parameter's normalised
    // value becomes wheel / 127, so 64 gives 64/127.
    const Case cases[] = {
        { 0.0f, 64, Param::ps1, 64.0f / 127.0f },
        { 44.0f, 127, Param::mix, 1.0f },
        { 44.0f, 0, Param::mix, 0.0f },
        { 9.0f, 127, Param::attack1, 1.0f },
    };

    for (const auto& c : cases)
    {
        ProcessorHarness harness;
        harness.set (Param::mwtarget, c.target);
        // The driven parameter starts at 0.5, so any other result shows that the wheel moved it.
        harness.set (c.driven, 0.5f);

        juce::MidiBuffer midi;
        // Controller 1 on channel 3 at sample 10: any channel works.
        midi.addEvent (juce::MidiMessage::controllerEvent (3, 1, c.wheel), 10);
        harness.render (midi, 64);

        auto* parameter = harness.processor().getParameters()[c.driven];
        EXPECT_NEAR (parameter->getValue(), c.expectedNormalised, 1e-6f) << c.target << " " << c.wheel;
    }
}

TEST (ProcessorFrame, PitchWheelFactorIsExactlyOneAtCentreAndAnOctaveAtFullRange)
{
    // The centre value 8192 must give exactly 1 at any range. 0 and 16383 bend by the full range,
    // an octave at 12 semitones, and at a range of 1, 16383 gives one semitone, 2^(1/12). The next
    // step above centre, 8193, must already differ from 1.
    EXPECT_EQ (pitchWheelFactor (8192, 5.0f), 1.0f);
    EXPECT_EQ (pitchWheelFactor (8192, 12.0f), 1.0f);
    EXPECT_NEAR (pitchWheelFactor (0, 12.0f), 0.5f, 1e-4f);
    EXPECT_NEAR (pitchWheelFactor (16383, 12.0f), 2.0f, 1e-3f);
    EXPECT_NEAR (pitchWheelFactor (16383, 1.0f), 1.0594631f, 1e-4f);
    EXPECT_NE (pitchWheelFactor (8193, 12.0f), 1.0f);
}

TEST (ProcessorFrame, HostNotesReachTheOnScreenKeyboardAndPrepareClearsIt)
{
    ProcessorHarness harness;
    auto& keyboard = harness.processor().keyboardState;

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (2, 64, 0.8f), 5);
    harness.render (midi, 128);
    EXPECT_TRUE (keyboard.isNoteOn (2, 64));

    // Preparing again must release every note the keyboard state holds.
    harness.processor().prepareToPlay (48000.0, 512);
    EXPECT_FALSE (keyboard.isNoteOn (2, 64));
}

TEST (ProcessorFrame, BlockWithoutVoicesIsSilentAndFinite)
{
    ProcessorHarness harness;
    // With empty MIDI and no voices, every sample on both channels must be exactly zero.
    const auto audio = harness.render ({}, 2048);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_EQ (audio.getSample (channel, i), 0.0f);
}

namespace
{
// Six notes at full velocity, all at sample 0.
juce::MidiBuffer chordAtStart()
{
    juce::MidiBuffer midi;

    for (const auto note : { 36, 48, 55, 60, 64, 67 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);

    return midi;
}

juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Largest absolute sample difference over both channels; b must be at least as long as a.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    auto largest = 0.0f;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

    return largest;
}
} // namespace

// Hosts differ in what comes before the first note: some play blocks after restoring a state,
// some build a new instance and restore into it, before or after preparing it. The same sound
// must come out of all of them, from the first sample on.
TEST (ProcessorFrame, ARestoredSoundPlaysTheSameWhateverCameBefore)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<Param::Index, float>> settings;
    };

    const Case cases[] = {
        { "high-pass far from its default", { { Param::hphertz, 2500.0f } } },
        { "notch on, far from its default", { { Param::nfon, 1.0f }, { Param::nfhertz, 900.0f } } },
        { "voice filter with shift", { { Param::bpfilter1, 0.5f }, { Param::fffilter1, 12.0f } } },
        { "voice filter, fewer voices", { { Param::bpfilter1, 0.75f }, { Param::fffilter1, -9.0f }, { Param::numvoices, 3.0f } } },
    };

    constexpr int length = 12000; // past both kinds of glide

    for (const auto& c : cases)
    {
        // Noise is off, the LFO wave is fixed at 0.25 and effects are off, so runs can match
        // exactly.
        ProcessorHarness played;
        played.set (Param::ss1, 0.0f); // noise and the random LFO wave differ from run to run
        played.set (Param::lfowave, 0.25f);
        played.set (Param::fxon, 0.0f);

        for (const auto& [row, value] : c.settings)
            played.set (row, value);

        played.render ({}, 24000); // the host plays silence with the sound set, then prepares again
        played.processor().prepareToPlay (played.sampleRate, played.blockSize);
        // The state is taken after the second prepare, and the reference is rendered from that
        // prepared processor.
        const auto state = stateOf (played.processor());
        const auto reference = played.render (chordAtStart(), length);
        ASSERT_GT (measure::peak (reference), 0.01f) << c.what;

        // restored after prepare, as the framework's LV2 wrapper does
        ProcessorHarness restoredAfterPrepare;
        // The state goes into a harness that was set up without further calls, then renders at
        // once.
        restoredAfterPrepare.processor().setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        // Restored audio must match the reference to within 1e-6 on every sample, including the
        // first glide.
        EXPECT_LE (largestDifference (reference, restoredAfterPrepare.render (chordAtStart(), length)), 1.0e-6f) << c.what;

        // restored before prepare
        ProcessorHarness restoredBeforePrepare;
        restoredBeforePrepare.processor().setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        // Here prepare comes after the restore and must keep the restored frequencies.
        restoredBeforePrepare.processor().prepareToPlay (restoredBeforePrepare.sampleRate, restoredBeforePrepare.blockSize);
        EXPECT_LE (largestDifference (reference, restoredBeforePrepare.render (chordAtStart(), length)), 1.0e-6f) << c.what;
    }
}
