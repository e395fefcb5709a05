/*
 * Drives the Arpeggiator as its processor does, block by block with a transport, and checks the
 * notes it writes back into each block's MidiBuffer. ParameterValues holds the plain parameter
 * values that Settings::fromParameters reads. Player splits a list of timed keys into blocks and
 * calls processBlock with either a stopped transport (internal clock) or a playing host position.
 * It records every output note at its absolute sample and whether each block wrote anything.
 * Helpers turn those records into note lists, step times and velocities, and soundingAfter checks
 * note-on and note-off pairing. At 48 kHz and 120 BPM a "1/16" step is 6000 samples and a "1/8"
 * step 12000, the numbers most tests build on.
 */
#include "voice/Arpeggiator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
// These are choice indices of the rate parameter, not note lengths; the settings test maps each
// index to its length in sixteenths.
constexpr float eighth = 6.0f;    // arprate index of "1/8"
constexpr float sixteenth = 3.0f; // arprate index of "1/16"
// Index 0, half a sixteenth.
constexpr float thirtySecond = 0.0f;

/** A key going down or up at an absolute sample, on any channel. */
struct Key
{
    // Absolute sample from the start of the first run; Player adds it to whichever block contains
    // it.
    juce::int64 sample;
    int note;
    bool down;
    // Channel 1 unless set, so the held-note test can mix channels.
    int channel = 1;
};

/** What the arpeggiator wrote, at its absolute sample. */
struct Played
{
    // Block start plus the event's position in its block.
    juce::int64 sample;
    bool on;
    int note;
    // 0 on note-offs, as the release test checks.
    int velocity;
    int channel;
};

/** The plain parameter values as the processor's tree holds them, defaults unless set. */
class ParameterValues
{
public:
    // Each atomic is allocated on its own, so the raw pointers stay valid and the atomics never
    // move; arpon is switched on so every test starts with the arpeggiator active.
    ParameterValues()
    {
        for (size_t i = 0; i < parameterTable.size(); ++i)
        {
            values[i] = std::make_unique<std::atomic<float>> (static_cast<float> (parameterTable[i].defaultValue));
            rawValue[i] = values[i].get();
        }

        set (Param::arpon, 1.0f);
    }

    // Stores the plain value, not a normalised one, and returns the object so calls can chain.
    ParameterValues& set (Param::Index index, float plainValue)
    {
        values[static_cast<size_t> (index)]->store (plainValue);
        return *this;
    }

    // Reads the current values through the raw pointers, the array that fromParameters takes.
    Arpeggiator::Settings settings() const { return Arpeggiator::Settings::fromParameters (rawValue); }

private:
    std::array<std::unique_ptr<std::atomic<float>>, Param::count> values;
    std::array<std::atomic<float>*, Param::count> rawValue {};
};

/** Plays keys through the arpeggiator block by block, as the processor does, and collects its output. */
struct Player
{
    // Prepares at 48 kHz before applying the settings; blockSize only decides how run cuts the
    // samples, since prepare takes just the rate.
    explicit Player (const Arpeggiator::Settings& settings, int blockSizeToUse = 512)
        : blockSize (blockSizeToUse)
    {
        arp.prepare (sampleRate);
        arp.setSettings (settings);
    }

    /** Internal clock at bpm from sample `now` for numSamples. */
    void runStopped (const std::vector<Key>& keys, juce::int64 numSamples, double bpm = 120.0)
    {
        // Stopped transport: the host fields stay fixed and only the last field carries the tempo,
        // which the internal clock follows.
        run (keys, numSamples, [bpm] (juce::int64) { return Arpeggiator::Transport { false, 120.0, 0.0, 0, bpm }; });
    }

    /** Host clock: the host's position is `now` plus hostOffset samples at bpm. */
    void runPlaying (const std::vector<Key>& keys, juce::int64 numSamples, double bpm, juce::int64 hostOffset = 0)
    {
        // Host time is the block start shifted by hostOffset; ppq is that time over the samples
        // per quarter, 24000 at 120 BPM.
        run (keys, numSamples, [bpm, hostOffset] (juce::int64 blockStart)
             {
                 const auto time = blockStart + hostOffset;
                 const auto ppq = static_cast<double> (time) / (sampleRate * 60.0 / bpm);
                 return Arpeggiator::Transport { true, bpm, ppq, time, 120.0 };
             });
    }

    template <typename TransportAt>
    void run (const std::vector<Key>& keys, juce::int64 numSamples, TransportAt transportAt)
    {
        // Carries on from now, so successive calls continue one timeline with the same arpeggiator
        // state.
        const auto end = now + numSamples;

        while (now < end)
        {
            // Full blocks, then a shorter last one: 6000 × 4 + 100 in blocks of 512 is 47 full
            // blocks and a last one of 36 samples.
            const auto length = static_cast<int> (std::min<juce::int64> (blockSize, end - now));
            juce::MidiBuffer midi;

            // Each key goes in at its offset inside the block that contains it; keys outside every
            // block of this call are never sent.
            for (const auto& key : keys)
                if (key.sample >= now && key.sample < now + length)
                    midi.addEvent (key.down ? juce::MidiMessage::noteOn (key.channel, key.note, static_cast<juce::uint8> (100))
                                            : juce::MidiMessage::noteOff (key.channel, key.note),
                                   static_cast<int> (key.sample - now));

            // Something that is not a key must not pass the arpeggiator either.
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 90), 0);

            // The transport is taken once per block, for its first sample.
            const auto transport = transportAt (now);
            // processBlock reads the keys from midi and replaces its contents with what it plays.
            arp.processBlock (midi, length, transport);
            collect (midi, length);
            // One entry per block; the host-clock tests compare it block by block.
            fired.push_back (! midi.isEmpty());
            now += length;
        }
    }

    // Checks every output event is a note inside the block and stores it at its absolute sample.
    void collect (const juce::MidiBuffer& midi, int length)
    {
        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();
            EXPECT_TRUE (message.isNoteOnOrOff()) << "only notes come out";
            EXPECT_GE (metadata.samplePosition, 0);
            EXPECT_LT (metadata.samplePosition, length);
            played.push_back ({ now + metadata.samplePosition, message.isNoteOn(), message.getNoteNumber(),
                                message.getVelocity(), message.getChannel() });
        }
    }

    std::vector<int> notesOn() const
    {
        std::vector<int> notes;

        for (const auto& p : played)
            if (p.on)
                notes.push_back (p.note);

        return notes;
    }

    // Consecutive note-ons on one sample are one step, so a chord counts once.
    std::vector<juce::int64> stepTimes() const
    {
        std::vector<juce::int64> times;

        for (const auto& p : played)
            if (p.on && (times.empty() || times.back() != p.sample))
                times.push_back (p.sample);

        return times;
    }

    std::vector<int> velocities() const
    {
        std::vector<int> v;

        for (const auto& p : played)
            if (p.on)
                v.push_back (p.velocity);

        return v;
    }

    Arpeggiator arp;
    int blockSize;
    juce::int64 now = 0;
    std::vector<Played> played;
    std::vector<bool> fired; // per block: did it write anything
};

/** Where the internal clock plays steps that start at these samples: a step starting exactly
    on a block's first sample is played on the last sample of the block before. */
std::vector<juce::int64> heardAt (const std::vector<juce::int64>& stepStarts, int blockSize)
{
    std::vector<juce::int64> times;

    for (auto start : stepStarts)
        times.push_back (start % blockSize == 0 ? start - 1 : start);

    return times;
}

// Starts one step after a key press at 0, where the internal clock's first step falls: everyStep
// (12000, 3) is 12000, 24000, 36000.
std::vector<juce::int64> everyStep (juce::int64 length, int count)
{
    std::vector<juce::int64> starts;

    for (int i = 1; i <= count; ++i)
        starts.push_back (length * i);

    return starts;
}

// n times give n - 1 gaps.
std::vector<juce::int64> intervals (const std::vector<juce::int64>& times)
{
    std::vector<juce::int64> gaps;

    for (size_t i = 1; i < times.size(); ++i)
        gaps.push_back (times[i] - times[i - 1]);

    return gaps;
}

/** Follows note-ons and note-offs: every note-off must close a sounding note, and a step's
    note-offs come before its note-ons. Returns the notes still sounding at the end. */
std::set<int> soundingAfter (const std::vector<Played>& played)
{
    std::set<int> sounding;

    for (size_t i = 0; i < played.size(); ++i)
    {
        const auto& p = played[i];

        if (p.on)
        {
            EXPECT_EQ (sounding.count (p.note), 0u) << "note " << p.note << " switched on twice at " << p.sample;
            sounding.insert (p.note);
        }
        else
        {
            EXPECT_EQ (sounding.count (p.note), 1u) << "note-off for silent note " << p.note << " at " << p.sample;
            // A note-off right after a note-on on the same sample means the step switched on
            // before switching off.
            EXPECT_TRUE (i == 0 || ! played[i - 1].on || played[i - 1].sample != p.sample) << "note-off after a note-on of its step";
            sounding.erase (p.note);
        }
    }

    // In the one-note modes this is the last step's note.
    return sounding;
}

// All keys go down on one sample, on channel 1.
std::vector<Key> press (const std::vector<int>& notes, juce::int64 at = 0)
{
    std::vector<Key> keys;

    for (auto n : notes)
        keys.push_back ({ at, n, true });

    return keys;
}

// Releases follow all presses in the list.
std::vector<Key> pressThenRelease (const std::vector<int>& notes, juce::int64 downAt, juce::int64 upAt)
{
    auto keys = press (notes, downAt);

    for (auto n : notes)
        keys.push_back ({ upAt, n, false });

    return keys;
}

// Defaults to "1/16", a 6000-sample step at 120 BPM.
Arpeggiator::Settings arpSettings (int mode, int jump = 0, float rate = sixteenth)
{
    return ParameterValues().set (Param::arpmode, static_cast<float> (mode)).set (Param::arpjump, static_cast<float> (jump)).set (Param::arprate, rate).settings();
}
} // namespace

//==============================================================================
TEST (ArpeggiatorSettings, ReadFromTheParameters)
{
    // arpon is on only because ParameterValues sets it; the other fields come from the parameter
    // defaults.
    const auto defaults = ParameterValues().settings();
    EXPECT_TRUE (defaults.on);
    EXPECT_EQ (defaults.mode, Arpeggiator::up);
    EXPECT_EQ (defaults.velocityPattern, Arpeggiator::velocityOff);
    EXPECT_DOUBLE_EQ (defaults.stepLength, 2.0) << "\"1/8\" is two sixteenths";

    // Plain values: arpmode 5 and arpVelo 3 are choice indices, and shift and jump are given as
    // displayed.
    const auto s = ParameterValues()
                       .set (Param::arpon, 0.0f)
                       .set (Param::arpmode, 5.0f)
                       .set (Param::arpVelo, 3.0f)
                       .set (Param::arprate, 9.0f)
                       .set (Param::arpmult, 3.0f)
                       .set (Param::arpshift, -25.0f)
                       .set (Param::arpjump, -6.6f)
                       .settings();
    EXPECT_FALSE (s.on);
    EXPECT_EQ (s.mode, Arpeggiator::chord);
    EXPECT_EQ (s.velocityPattern, Arpeggiator::velocityEven);
    EXPECT_FLOAT_EQ (s.multiplier, 3.0f);
    // -25 arrives as -0.0025.
    EXPECT_FLOAT_EQ (s.shift, -0.0025f);
    // -6.6 becomes the nearest whole number, -7.
    EXPECT_EQ (s.jump, -7);
    // Index 9 is "1/4", four sixteenths, and Rate x3 divides it: 4 / 3.
    EXPECT_DOUBLE_EQ (s.stepLength, 16.0 * 0.25 / 3.0) << "\"1/4\" at Rate x3";

    struct Case { float rate; double sixteenths; };

    // Rate indices 0 to 8 in sixteenths: index 1 is 16 / 24 ≈ 0.667 and index 8 is 3.
    for (const auto c : { Case { thirtySecond, 0.5 }, Case { 1.0f, 16.0 / 24.0 }, Case { 2.0f, 0.75 }, Case { sixteenth, 1.0 },
                          Case { 4.0f, 16.0 / 12.0 }, Case { 5.0f, 1.5 }, Case { 7.0f, 16.0 / 6.0 }, Case { 8.0f, 3.0 } })
        EXPECT_DOUBLE_EQ (ParameterValues().set (Param::arprate, c.rate).settings().stepLength, c.sixteenths) << c.rate;
}

//==============================================================================
TEST (ArpeggiatorOrder, NotesFollowTheModeAndJump)
{
    struct Case
    {
        const char* name;
        int mode;
        int jump;
        std::vector<int> expected;
    };

    // The held notes are kept sorted as 60 64 67, and each expected list starts on the second
    // entry of its cycle; a non-zero jump adds a transposed copy of the keys to the cycle, and
    // with jump 0 up&down plays its turning notes twice.
    const std::vector<Case> cases {
        { "up", Arpeggiator::up, 0, { 64, 67, 60, 64, 67, 60, 64 } },
        { "down", Arpeggiator::down, 0, { 64, 60, 67, 64, 60, 67, 64 } },
        { "up&down +12", Arpeggiator::upAndDown, 12, { 64, 67, 79, 76, 72, 60, 64, 67, 79 } },
        { "up +12", Arpeggiator::up, 12, { 64, 67, 72, 76, 79, 60, 64, 67, 72 } },
        { "down&up +12", Arpeggiator::downAndUp, 12, { 64, 60, 72, 76, 79, 67, 64, 60, 72 } },
        { "down -12", Arpeggiator::down, -12, { 64, 60, 55, 52, 48, 67, 64, 60, 55 } },
        { "up&down 0 stays untransposed", Arpeggiator::upAndDown, 0, { 64, 67, 67, 64, 60, 60, 64, 67, 67 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Player player (arpSettings (c.mode, c.jump));
        // One step is 6000 samples at 120 BPM "1/16"; the keys go down in the first block.
        player.runStopped (press ({ 67, 60, 64 }, 10), 6000 * static_cast<juce::int64> (c.expected.size()) + 100);

        EXPECT_EQ (player.notesOn(), c.expected);
        // Only the last step's note is left sounding, so every earlier step switched its note off.
        EXPECT_EQ (soundingAfter (player.played).size(), 1u) << "one note at a time";

        for (const auto& p : player.played)
            EXPECT_EQ (p.channel, 1);
    }
}

TEST (ArpeggiatorOrder, RandomModePlaysOnlyHeldKeysAndReachesEachOfThem)
{
    Player player (arpSettings (Arpeggiator::randomOrder));
    // 120 steps of 6000 samples; no order is expected, only the set of notes.
    player.runStopped (press ({ 48, 55, 62 }), 6000 * 120);

    const auto notes = player.notesOn();
    ASSERT_GE (notes.size(), 100u);
    EXPECT_EQ (std::set<int> (notes.begin(), notes.end()), (std::set<int> { 48, 55, 62 }));
    // Random steps also switch the previous note off.
    EXPECT_LE (soundingAfter (player.played).size(), 1u);
}

TEST (ArpeggiatorOrder, DownwardStepAfterKeysWereReleasedStaysInTheHeldList)
{
    // Five keys, four steps down leave the step index beyond what two keys can reach.
    for (auto mode : { Arpeggiator::down, Arpeggiator::downAndUp, Arpeggiator::upAndDown })
    {
        SCOPED_TRACE (mode);
        Player player (arpSettings (mode));
        // The first four steps leave the step index deep in the five-key list.
        player.runStopped (press ({ 60, 62, 64, 65, 67 }), 6000 * 4 + 100);
        ASSERT_EQ (player.notesOn().size(), 4u);

        // Three keys go up on the first sample of the second run, leaving 60 and 67.
        player.runStopped ({ { player.now, 62, false }, { player.now, 64, false }, { player.now, 65, false } }, 6000 * 4);

        for (size_t i = 4; i < player.notesOn().size(); ++i)
            EXPECT_TRUE (player.notesOn()[i] == 60 || player.notesOn()[i] == 67) << player.notesOn()[i];

        // Four more steps play, none skipped or silent.
        EXPECT_EQ (player.notesOn().size(), 8u);
    }
}

//==============================================================================
TEST (ArpeggiatorHeldNotes, SortedOnceEachAcrossChannelsAndVelocityZeroReleases)
{
    // Used without Player, so only the listed events reach it.
    Arpeggiator arp;
    arp.prepare (sampleRate);
    arp.setSettings (arpSettings (Arpeggiator::up));

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (3, 72, 0.5f), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 40, 0.5f), 5);
    // Note 72 again on channel 16: held notes are kept by number alone.
    midi.addEvent (juce::MidiMessage::noteOn (16, 72, 0.5f), 6);
    midi.addEvent (juce::MidiMessage::noteOn (1, 55, 0.5f), 7);
    midi.addEvent (juce::MidiMessage::noteOn (2, 0, 0.5f), 8);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 0), 9);
    // A default transport; with no step due within 64 samples nothing is written.
    arp.processBlock (midi, 64, {});
    EXPECT_EQ (arp.getHeldNotes(), (std::vector<int> { 0, 40, 55, 72 }));
    EXPECT_TRUE (midi.isEmpty()) << "the block's own MIDI is cleared; no step is due yet";

    // A note-on with velocity 0 counts as a release.
    midi.addEvent (juce::MidiMessage::noteOn (1, 55, static_cast<juce::uint8> (0)), 0);
    // A note-off on channel 9 releases 72 though it was pressed on channels 3 and 16; the note-off
    // for 100, never held, changes nothing.
    midi.addEvent (juce::MidiMessage::noteOff (9, 72), 1);
    midi.addEvent (juce::MidiMessage::noteOff (1, 100), 2);
    arp.processBlock (midi, 64, {});
    EXPECT_EQ (arp.getHeldNotes(), (std::vector<int> { 0, 40 }));
}

TEST (ArpeggiatorHeldNotes, PrepareForgetsKeysAndRestartsWithoutSendingAnything)
{
    Player player (arpSettings (Arpeggiator::up));
    // Two steps play 64 and then 67, which is still sounding when prepare is called.
    player.runStopped (press ({ 60, 64, 67 }), 6000 * 2 + 100);
    ASSERT_EQ (player.arp.getPendingNote(), 67);

    // Preparing at a new rate clears all playing state and keeps the new rate.
    player.arp.prepare (44100.0);
    EXPECT_TRUE (player.arp.getHeldNotes().empty());
    EXPECT_EQ (player.arp.getStepIndex(), 0);
    EXPECT_EQ (player.arp.getPendingNote(), -1);
    EXPECT_EQ (player.arp.getStepCounter(), 0);
    EXPECT_EQ (player.arp.getSwingToggle(), 0);
    EXPECT_DOUBLE_EQ (player.arp.getSampleRate(), 44100.0);

    const auto before = player.played.size();
    player.runStopped ({}, 6000 * 3);
    // Not even a note-off for the 67 that was sounding: prepare dropped it without sending
    // anything.
    EXPECT_EQ (player.played.size(), before) << "nothing held, nothing pending: the steps are silent";
}

//==============================================================================
TEST (ArpeggiatorInternalClock, StepsLandAWholeStepApartWhateverTheBlockSize)
{
    // Sizes below, at, between and above the step length; 17 puts the step starts at uneven
    // offsets.
    for (auto blockSize : { 512, 64, 17, 5000, 1000, 12000 })
    {
        SCOPED_TRACE (blockSize);
        Player player (ParameterValues().set (Param::arprate, eighth).settings(), blockSize);
        // The extra sample lets the sixth step at 72000 fall inside the run.
        player.runStopped (press ({ 60, 64 }), 12000 * 6 + 1);

        // 48000 × 60 / (120 × 4) × 2 sixteenths
        EXPECT_EQ (player.arp.getLastStepSamples(), 12000);
        // With blocks of 1000 or 12000 every start falls on a block edge and is heard one sample
        // early, while 512 keeps them on time.
        EXPECT_EQ (player.stepTimes(), heardAt (everyStep (12000, 6), blockSize));
    }

    // With the starts off the block grid every interval is the whole step.
    Player player (ParameterValues().set (Param::arprate, eighth).settings(), 500);
    // Both keys lie in the first block.
    player.runStopped ({ { 0, 60, true }, { 100, 64, true } }, 12000 * 6 + 1);
    // Six steps give five intervals.
    EXPECT_EQ (intervals (player.stepTimes()), (std::vector<juce::int64> (5, 12000)));
}

TEST (ArpeggiatorInternalClock, SwingStretchesOrShortensEverySecondInterval)
{
    // second is the length of every second interval; the others stay 12000.
    struct Case { float swingPercent; juce::int64 second; };

    for (const auto c : { Case { 50.0f, 18000 }, Case { -50.0f, 6000 }, Case { 25.0f, 15000 }, Case { 0.0f, 12000 } })
    {
        SCOPED_TRACE (c.swingPercent);
        Player player (ParameterValues().set (Param::arprate, eighth).set (Param::arpshift, c.swingPercent).settings());
        player.runStopped (press ({ 60 }), 6 * 15000 + 1000);

        // Starts one step after the press, then alternates the swung interval and a plain one: at
        // 50 % that is 12000, 30000, 42000, 60000 and so on.
        std::vector<juce::int64> starts { 12000 };

        while (starts.size() < player.stepTimes().size())
            starts.push_back (starts.back() + (starts.size() % 2 == 1 ? c.second : 12000));

        ASSERT_GE (starts.size(), 4u);
        EXPECT_EQ (player.stepTimes(), heardAt (starts, 512));
    }
}

TEST (ArpeggiatorInternalClock, StepLengthFollowsTempoAndRate)
{
    struct Case { double bpm; float rate; float multiplier; juce::int64 stepSamples; };

    // At 60 BPM: 48000 × 60 / 60 / 4 × 2 = 24000; at 1000 BPM a "1/32" at x12 is 720 per
    // sixteenth, halved to 360, divided by 12 to 30; at 95.5 BPM the fractional count becomes
    // 7540.
    for (const auto c : { Case { 60.0, eighth, 1.0f, 24000 }, Case { 120.0, sixteenth, 2.0f, 3000 },
                          Case { 95.5, sixteenth, 1.0f, 7540 }, Case { 1000.0, thirtySecond, 12.0f, 30 } })
    {
        SCOPED_TRACE (c.bpm);
        // Blocks of 16 put a block edge close to every step.
        Player player (ParameterValues().set (Param::arprate, c.rate).set (Param::arpmult, c.multiplier).settings(), 16);
        player.runStopped (press ({ 60 }), c.stepSamples * 4 + 1, c.bpm);

        EXPECT_EQ (player.arp.getLastStepSamples(), c.stepSamples);
        EXPECT_EQ (player.stepTimes(), heardAt (everyStep (c.stepSamples, 4), 16));
    }
}

TEST (ArpeggiatorInternalClock, AKeyPressRestartsTheClock)
{
    Player player (ParameterValues().set (Param::arprate, eighth).settings());
    // The second key lands in the block starting at 7168: the next step comes 12000 after that.
    player.runStopped ({ { 0, 60, true }, { 7200, 64, true } }, 30000);

    // The step once due at 12000 never comes: 19168 is the only step before 30000.
    EXPECT_EQ (player.stepTimes(), (std::vector<juce::int64> { 7168 + 12000 }));
}

TEST (ArpeggiatorInternalClock, StepsNeverShorterThanOneSample)
{
    const auto infinite = std::numeric_limits<double>::infinity();

    // Infinite, NaN, huge and negative tempos all give a one-sample step.
    for (auto bpm : { infinite, std::numeric_limits<double>::quiet_NaN(), 1.0e300, -120.0 })
    {
        SCOPED_TRACE (bpm);
        Player player (ParameterValues().set (Param::arprate, thirtySecond).set (Param::arpmult, 12.0f).settings(), 64);
        player.runStopped (press ({ 60, 64 }), 64 * 4, bpm);

        EXPECT_EQ (player.arp.getLastStepSamples(), 1);
        // Every 64-sample block writes something.
        EXPECT_EQ (std::count (player.fired.begin(), player.fired.end(), true), 4) << "a step in every block";
    }

    Player slow (ParameterValues().settings());
    // A near-zero tempo makes a step far longer than the 2048 samples run, so nothing plays.
    slow.runStopped (press ({ 60 }), 2048, 1.0e-300);
    EXPECT_GT (slow.arp.getLastStepSamples(), 0) << "an endless step stays a positive count";
    EXPECT_TRUE (slow.played.empty());
}

//==============================================================================
TEST (ArpeggiatorVelocity, PatternsAccentTheirSteps)
{
    struct Case
    {
        const char* name;
        int pattern;
        std::vector<int> expected;
    };

    // Accented steps get 127 and the rest 34, whatever the key velocity of 100; the patterns
    // repeat every three steps here.
    const std::vector<Case> cases {
        { "off", Arpeggiator::velocityOff, { 127, 127, 127, 127, 127, 127 } },
        { "first", Arpeggiator::velocityFirst, { 127, 34, 34, 127, 34, 34 } },
        { "odd", Arpeggiator::velocityOdd, { 127, 34, 127, 127, 34, 127 } },
        { "even", Arpeggiator::velocityEven, { 34, 127, 34, 34, 127, 34 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Player player (ParameterValues().set (Param::arpVelo, static_cast<float> (c.pattern)).set (Param::arprate, sixteenth).settings());
        player.runStopped (press ({ 60, 64, 67 }), 6000 * 6 + 100);
        EXPECT_EQ (player.velocities(), c.expected);
    }
}

TEST (ArpeggiatorVelocity, RandomPatternMixesAccentsAndPlainSteps)
{
    // Index 4 is the random pattern; 90 steps give both levels.
    Player player (ParameterValues().set (Param::arpVelo, 4.0f).set (Param::arprate, sixteenth).settings());
    player.runStopped (press ({ 60, 64, 67 }), 6000 * 90);

    const auto v = player.velocities();
    ASSERT_GE (v.size(), 80u);
    EXPECT_EQ (std::set<int> (v.begin(), v.end()), (std::set<int> { 34, 127 }));
}

//==============================================================================
TEST (ArpeggiatorRelease, AfterTheLastKeyTheNextStepOnlySwitchesOff)
{
    // Chord mode is included: its release step also only switches off.
    for (auto mode : { Arpeggiator::up, Arpeggiator::randomOrder, Arpeggiator::chord })
    {
        SCOPED_TRACE (mode);
        Player player (arpSettings (mode, 12));
        // Released at 24100, just after the fourth step; the run ends at 24200.
        player.runStopped (pressThenRelease ({ 60, 64, 67 }, 0, 6000 * 4 + 100), 6000 * 4 + 200);
        const auto before = player.played.size();
        // The notes of the fourth step.
        const auto stillSounding = soundingAfter (player.played);
        ASSERT_FALSE (stillSounding.empty());

        player.runStopped ({}, 6000 * 3);

        // The next step is at 30000: its note-offs, and nothing after.
        ASSERT_EQ (player.played.size(), before + stillSounding.size());

        for (auto i = before; i < player.played.size(); ++i)
        {
            EXPECT_FALSE (player.played[i].on);
            EXPECT_EQ (player.played[i].sample, 30000);
            // Note-offs carry velocity 0.
            EXPECT_EQ (player.played[i].velocity, 0);
        }

        EXPECT_TRUE (soundingAfter (player.played).empty());
        // Nothing is left pending after the release step.
        EXPECT_EQ (player.arp.getPendingNote(), -1);
    }
}

//==============================================================================
TEST (ArpeggiatorRange, JumpPastTheKeyboardFoldsBackByOctaves)
{
    struct Case
    {
        const char* name;
        std::vector<int> keys;
        int jump;
        std::vector<int> expected;
    };

    // The held keys cycle with their jumped copies folded into 0 to 127: 122 127 129 134 become
    // 122 127 117 122, played from the second entry; 0 3 -7 -4 become 0 3 5 8.
    const std::vector<Case> cases {
        // 125 + 12 and 120 + 12 fold to 125 and 120: pitch kept, an octave lower than asked.
        { "top", { 120, 125 }, 12, { 125, 120, 125, 120, 125 } },
        { "top by 7", { 122, 127 }, 7, { 127, 117, 122, 122, 127 } },
        { "bottom", { 2, 5 }, -12, { 5, 2, 5, 2, 5 } },
        { "bottom by 7", { 0, 3 }, -7, { 3, 5, 8, 0, 3 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Player player (arpSettings (Arpeggiator::up, c.jump));
        // Released just after the block of the last step: a block's keys count before its step.
        player.runStopped (pressThenRelease (c.keys, 0, 6000 * static_cast<juce::int64> (c.expected.size()) + 600),
                           6000 * static_cast<juce::int64> (c.expected.size() + 2));

        // The jumped copies that fold stay in the cycle and are played, they are not dropped.
        EXPECT_EQ (player.notesOn(), c.expected);

        for (const auto& p : player.played)
        {
            EXPECT_GE (p.note, 0);
            EXPECT_LE (p.note, 127);
        }

        EXPECT_TRUE (soundingAfter (player.played).empty()) << "every note-on got its note-off";
    }

    // A note that moves must end in 116 to 127 or 0 to 11, never further in than needed.
    for (int note = -300; note <= 400; ++note)
    {
        const auto folded = Arpeggiator::foldIntoRange (note);
        ASSERT_GE (folded, 0) << note;
        ASSERT_LE (folded, 127) << note;
        ASSERT_EQ (((folded - note) % 12 + 12) % 12, 0) << note;
        ASSERT_TRUE (folded == note || folded > 115 || folded < 12) << "moved no further than needed: " << note;
    }
}

TEST (ArpeggiatorRange, NoteZeroGetsItsNoteOff)
{
    Player player (arpSettings (Arpeggiator::up));
    // Released at 24100, after four steps; the run goes on for two more.
    player.runStopped (pressThenRelease ({ 0, 7 }, 0, 6000 * 4 + 100), 6000 * 6);

    EXPECT_EQ (player.notesOn(), (std::vector<int> { 7, 0, 7, 0 }));
    // Two note-offs for note 0 show it is handled as a real note.
    EXPECT_EQ (std::count_if (player.played.begin(), player.played.end(), [] (const Played& p) { return ! p.on && p.note == 0; }), 2);
    EXPECT_TRUE (soundingAfter (player.played).empty());
}

//==============================================================================
TEST (ArpeggiatorChord, SoundsOnEveryInternalStepWhileKeysAreHeld)
{
    Player player (arpSettings (Arpeggiator::chord, 12, eighth));
    // Keys at 300 lie in the first block, so the clock restarts at 0 and steps fall on multiples
    // of 12000; the release at 60600 follows the fifth step.
    player.runStopped (pressThenRelease ({ 67, 60, 64 }, 300, 12000 * 5 + 600), 12000 * 8);

    EXPECT_EQ (player.stepTimes(), (std::vector<juce::int64> { 12000, 24000, 36000, 48000, 60000 }));
    EXPECT_EQ (player.notesOn(), (std::vector<int> { 60, 64, 67, 60, 64, 67, 60, 64, 67, 60, 64, 67, 60, 64, 67 }))
        << "every held key, in order, without the jump";

    // Each step after the first switches the whole previous chord off first; the release step only that.
    for (juce::int64 step = 2; step <= 6; ++step)
    {
        std::vector<int> offs;

        for (const auto& p : player.played)
            if (! p.on && p.sample == 12000 * step)
                offs.push_back (p.note);

        // The offs come in sorted note order.
        EXPECT_EQ (offs, (std::vector<int> { 60, 64, 67 })) << "step " << step;
    }

    EXPECT_TRUE (soundingAfter (player.played).empty());
}

TEST (ArpeggiatorChord, FollowsTheHostClockToo)
{
    Player player (arpSettings (Arpeggiator::chord, 0, eighth));
    // The release at 48000 lands in the block before the one that plays the fifth step at 48128,
    // so four chords sound and that step only switches off.
    player.runPlaying (pressThenRelease ({ 62, 65 }, 0, 12000 * 4), 12000 * 6, 120.0);

    const auto notes = player.notesOn();
    ASSERT_EQ (notes.size(), 8u);

    for (size_t i = 0; i < notes.size(); ++i)
        EXPECT_EQ (notes[i], i % 2 == 0 ? 62 : 65);

    EXPECT_TRUE (soundingAfter (player.played).empty());
}

//==============================================================================
TEST (ArpeggiatorHostClock, FiresInBlocksWhoseStartLiesLessThanABlockAfterAStep)
{
    struct Case { int blockSize; juce::int64 hostOffset; };

    for (const auto c : { Case { 512, 0 }, Case { 512, 5000 }, Case { 441, 123457 }, Case { 64, -3000 } })
    {
        SCOPED_TRACE (testing::Message() << c.blockSize << " / " << c.hostOffset);
        Player player (ParameterValues().set (Param::arprate, eighth).settings(), c.blockSize);
        player.runPlaying (press ({ 60, 64, 67 }), 12000 * 5, 120.0, c.hostOffset);

        EXPECT_EQ (player.arp.getLastStepSamples(), 12000);
        constexpr juce::int64 total = 12000 * 5;
        // One entry per block, the last one possibly short: 60000 divided by the block size,
        // rounded up.
        ASSERT_EQ (player.fired.size(), static_cast<size_t> ((total + c.blockSize - 1) / c.blockSize));

        for (size_t block = 0; block < player.fired.size(); ++block)
        {
            const auto start = static_cast<juce::int64> (block) * c.blockSize;
            const auto length = std::min<juce::int64> (c.blockSize, total - start);
            const auto time = start + c.hostOffset;
            // With offset 5000 and blocks of 512, block 14 starts at host time 12168, 168 past the
            // step at 12000, so it fires; negative host times never fire.
            const auto due = time >= 0 && time % 12000 < length;
            EXPECT_EQ (player.fired[block], due) << "block at host time " << time;
        }

        // Steps are placed at the first sample of their block.
        for (const auto& p : player.played)
            EXPECT_EQ ((p.sample % c.blockSize), 0);

        EXPECT_LE (soundingAfter (player.played).size(), 1u);
    }
}

TEST (ArpeggiatorHostClock, APositionReportedForTwoBlocksPlaysItsStepOnceAndALoopBackPlaysItAgain)
{
    // Host times of successive blocks of 512, against a transport that simply runs.
    struct Case
    {
        const char* what;
        std::vector<juce::int64> times;
        std::vector<int> expectedNotes;
    };

    // Steps are 12000 apart: 12288 and 24064 lie within 512 after 12000 and 24000; a repeated 0
    // does not fire again, but going back from 12288 to 0 does.
    const std::vector<Case> cases {
        { "runs", { 0, 512, 1024, 12288, 12800, 24064 }, { 64, 67, 60 } },
        { "start reported twice", { 0, 0, 512, 12288, 12800, 24064 }, { 64, 67, 60 } },
        { "start reported three times", { 0, 0, 0, 12288, 24064, 24576 }, { 64, 67, 60 } },
        { "loops back to the start", { 0, 512, 12288, 0, 512, 12288 }, { 64, 67, 60, 64 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Player player (ParameterValues().set (Param::arprate, eighth).settings());
        size_t block = 0;
        // The lambda ignores the block start and hands out the scripted times in order.
        player.run (press ({ 60, 64, 67 }), 512 * static_cast<juce::int64> (c.times.size()), [&] (juce::int64)
                    {
                        const auto time = c.times[block++];
                        // ppq is time over 24000, the samples per quarter at 120 BPM and 48 kHz.
                        return Arpeggiator::Transport { true, 120.0, static_cast<double> (time) / 24000.0, time, 120.0 };
                    });

        std::vector<int> notes;

        for (const auto& p : player.played)
            if (p.on)
                notes.push_back (p.note);

        EXPECT_EQ (notes, c.expectedNotes);
    }
}

TEST (ArpeggiatorHostClock, KeysDoNotRestartIt)
{
    Player player (ParameterValues().set (Param::arprate, eighth).settings());
    player.runPlaying ({ { 0, 60, true }, { 7200, 64, true } }, 12000 * 3, 120.0);

    // Steps come in the first blocks at or just past host 0, 12000 and 24000, the blocks starting
    // at 12288 and 24064, not 12000 after the second key.
    EXPECT_EQ (player.stepTimes(), (std::vector<juce::int64> { 0, 12288, 24064 }));
}

TEST (ArpeggiatorHostClock, SwingShiftsOnlyOffBeatEighths)
{
    struct Case { double ppq; int stepSamples; };

    // w = 2 × ppq: shifted only with a fractional part and an odd whole part.
    for (const auto c : { Case { 0.25, 12000 }, Case { 0.75, 12060 }, Case { 1.0, 12000 }, Case { 1.75, 12060 }, Case { 2.25, 12000 } })
    {
        SCOPED_TRACE (c.ppq);
        Arpeggiator arp;
        arp.prepare (sampleRate);
        arp.setSettings (ParameterValues().set (Param::arprate, eighth).set (Param::arpshift, 50.0f).settings());
        juce::MidiBuffer midi;
        // A single block at the given ppq: the step length measured there shows whether this step
        // is swung.
        arp.processBlock (midi, 512, { true, 120.0, c.ppq, 1, 120.0 });
        // 12060 is the plain 12000 plus 60 samples.
        EXPECT_EQ (arp.getLastStepSamples(), c.stepSamples);
    }
}

TEST (ArpeggiatorHostClock, StepThatRoundsToNoSampleStillAdvances)
{
    // At 100 Hz and 1000 BPM a "1/32" step at Rate x12 is 0.06 of a sample.
    Arpeggiator arp;
    // At 100 Hz and 1000 BPM a quarter is 6 samples.
    arp.prepare (100.0);
    arp.setSettings (ParameterValues().set (Param::arprate, thirtySecond).set (Param::arpmult, 12.0f).settings());

    std::vector<int> notes;

    for (juce::int64 block = 0; block < 6; ++block)
    {
        juce::MidiBuffer midi;

        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 50, 0.8f), 0);

        // Each block moves the host position on by a whole quarter, so every block has a step due.
        arp.processBlock (midi, 4, { true, 1000.0, static_cast<double> (block), block * 4, 120.0 });
        EXPECT_EQ (arp.getLastStepSamples(), 1);

        for (const auto metadata : midi)
            if (metadata.getMessage().isNoteOn())
                notes.push_back (metadata.getMessage().getNoteNumber());
    }

    // One note per block, six in all, though the step rounds to no sample.
    EXPECT_EQ (notes, (std::vector<int> (6, 50)));
}
