// The audio callback on a thread of its own, watched by the probe: no allocation, free, sleep or
// wait once it has settled, and no lock but the on-screen keyboard's and the synthesiser's.
#include "AudioThreadProbe.h"
#include "MessagePump.h"

#include "engine/PlainSynthAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace
{
using audioThreadProbe::Armed;
using audioThreadProbe::Tally;

// What the framework's VST3 wrapper reserves for a block's MIDI (its LV2 wrapper reserves more).
constexpr int hostMidiBytes = 2048;

// Names the owner of each mutex address the probe saw, as KnownLocks::classify reports it; count
// is not a lock kind but the number of kinds, so loops over kinds stop there.
enum class LockKind
{
    keyboard,
    voices,
    // Found in the constructor as the one mutex inside the synthesiser object that a note-off for
    // a key not down locks.
    noteList,            // the framework's note list inside the synthesiser
    synthesiserInternal, // the framework's other locks inside the synthesiser object
    parameterNotification,
    // Any mutex that none of the other rules claims; expectRealtimeSafe requires zero uses of
    // these in every phase.
    foreign,
    count
};

// Short labels for the lock summary that describe prints, so a stray lock shows up as FOREIGN in
// the test output.
const char* nameOf (LockKind kind)
{
    switch (kind)
    {
        case LockKind::keyboard:              return "keyboard";
        case LockKind::voices:                return "voices";
        case LockKind::noteList:              return "note-list";
        case LockKind::synthesiserInternal:   return "synth-internal";
        case LockKind::parameterNotification: return "param-notify";
        case LockKind::foreign:               return "FOREIGN";
        case LockKind::count:                 break;
    }

    // Reached only for LockKind::count, which is never a classification result.
    return "?";
}

/** What a call does, made with the probe armed. */
Tally tallyOf (const std::function<void()>& call)
{
    // The probe counts for as long as it lives, and take() reads it while still armed, so
    // everything the call does on this thread is included.
    const Armed probe;
    call();
    return probe.take();
}

/** The mutex a call locks, found by making that call with the probe armed. */
const void* onlyMutexLockedBy (const std::function<void()>& call)
{
    const auto seen = tallyOf (call);
    // Null unless exactly one distinct mutex was locked, so a call that locked none or several
    // gives no address; ProbeCountsThisProcessCalls checks for that.
    return seen.distinctLocks == 1 ? seen.lockUses[0].mutex : nullptr;
}

/** Which lock a mutex address belongs to. juce::CriticalSection holds one pthread mutex, so the
    addresses found by calling the keyboard and the synthesiser are the ones the callback uses. */
struct KnownLocks
{
    explicit KnownLocks (PlainSynthAudioProcessor& processor)
    {
        // Resetting the keyboard state takes the keyboard's lock and nothing else.
        keyboard = onlyMutexLockedBy ([&] { processor.keyboardState.reset(); });
        // An empty visitor, so the only lock taken is the one guarding the voices.
        voices = onlyMutexLockedBy ([&] { processor.synth.forEachVoice ([] (gin::SynthesiserVoice&) {}); });
        // The synthesiser's own bytes, half-open: a mutex whose address lies in this range is a
        // member of the synthesiser object.
        synthesiserBegin = &processor.synth;
        synthesiserEnd = reinterpret_cast<const char*> (&processor.synth) + sizeof (processor.synth);

        // A note-off for a key that is not down locks the framework's note list and returns.
        const auto noteOff = tallyOf ([&] { processor.synth.handleMidiEvent (juce::MidiMessage::noteOff (1, 0)); });

        // noteList is still null here, so classify reports every in-range mutex other than
        // keyboard and voices as synthesiserInternal; the last such one the note-off locked
        // becomes the note list.
        for (int i = 0; i < noteOff.distinctLocks; ++i)
            if (const auto* mutex = noteOff.lockUses[static_cast<size_t> (i)].mutex; classify (mutex) == LockKind::synthesiserInternal)
                noteList = mutex;
    }

    // Checks run in a fixed order: the keyboard and voices addresses win even if they lie inside
    // the synthesiser's range, and the note list wins over the general range test.
    LockKind classify (const void* mutex) const
    {
        if (mutex == keyboard)
            return LockKind::keyboard;

        if (mutex == voices)
            return LockKind::voices;

        // Without the null test, a null address would be taken for the note list whenever the
        // constructor found none.
        if (mutex == noteList && noteList != nullptr)
            return LockKind::noteList;

        // Pointer comparison of addresses; with the range from the constructor, an address equal
        // to synthesiserEnd is outside.
        if (mutex >= synthesiserBegin && mutex < synthesiserEnd)
            return LockKind::synthesiserInternal;

        // Empty unless a test fills it, so in most scenarios the notification locks would count as
        // foreign.
        for (const auto* known : parameterNotification)
            if (mutex == known)
                return LockKind::parameterNotification;

        return LockKind::foreign;
    }

    const void* keyboard = nullptr;
    const void* voices = nullptr;
    const void* synthesiserBegin = nullptr;
    const void* synthesiserEnd = nullptr;

    /** The framework's list of held notes inside the synthesiser. It grows and shrinks with the
        notes held (juce::Array), under this lock and no other: our voice code, which it calls
        back, runs under the voices lock. So allocations made with this as the innermost lock
        are the framework's, and every other one is ours. */
    const void* noteList = nullptr;
    // Mutexes that the framework's notifying setter locks; only
    // ModWheelNotifiesTheHostThroughTheFramework fills this, before it starts playing.
    std::vector<const void*> parameterNotification;
};

// Blocks counted into one phase, and the probe's tallies from those blocks added together.
struct Phase
{
    std::int64_t blocks = 0;
    Tally tally;
};

// Everything a run saw, split by phase; peak and nonFinite cover the output samples of every
// block.
struct Report
{
    std::string name;
    Phase warmUp;  // the first block after a prepare
    Phase rebuild; // blocks in which the voice objects were rebuilt for a new voice count
    Phase steady;  // every other block
    // Largest absolute finite sample; expectRealtimeSafe requires it above zero so a silent run
    // cannot pass.
    float peak = 0.0f;
    std::int64_t nonFinite = 0;

    // Adds block counts and tallies phase by phase, keeps the larger peak and sums the non-finite
    // counts; the automation test builds its total this way.
    Report& operator+= (const Report& other)
    {
        for (auto [mine, theirs] : { std::pair { &warmUp, &other.warmUp }, std::pair { &rebuild, &other.rebuild }, std::pair { &steady, &other.steady } })
        {
            mine->blocks += theirs->blocks;
            mine->tally += theirs->tally;
        }

        peak = std::max (peak, other.peak);
        nonFinite += other.nonFinite;
        return *this;
    }

    // Everything allocated minus what was allocated with the note list as the innermost lock. The
    // test that checks noteList was found matters here, since a null argument would subtract the
    // allocations made with no lock held.
    static std::int64_t ourAllocations (const KnownLocks& known, const Phase& phase)
    {
        return phase.tally.allocations - phase.tally.allocationsUnder (known.noteList);
    }

    static std::int64_t ourFrees (const KnownLocks& known, const Phase& phase)
    {
        return phase.tally.frees - phase.tally.freesUnder (known.noteList);
    }

    // Adds up the counts of every distinct mutex in the phase that classifies as kind; a phase
    // whose tally set tooManyLocks can miss mutexes here.
    std::int64_t locksOf (const KnownLocks& known, LockKind kind, const Phase& phase) const
    {
        std::int64_t total = 0;

        for (int i = 0; i < phase.tally.distinctLocks; ++i)
            if (known.classify (phase.tally.lockUses[static_cast<size_t> (i)].mutex) == kind)
                total += phase.tally.lockUses[static_cast<size_t> (i)].count;

        return total;
    }
};

/** One processor, driven block by block as a host's audio thread would drive it. */
class AudioThreadRun
{
public:
    // Reserved before any block, mirroring the host, so MIDI events up to that size fit in storage
    // that already exists when the probe is armed.
    explicit AudioThreadRun (PlainSynthAudioProcessor& p) : processor (p)
    {
        midi.ensureSize (hostMidiBytes);
    }

    // Each prepare makes the next block a warm-up; the buffer gets at least one sample so a zero
    // block size still leaves a valid buffer.
    void prepare (double sampleRate, int blockSize)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        buffer.setSize (2, std::max (1, blockSize));
        firstAfterPrepare = true;
    }

    /** Processes n samples with the MIDI the test put into midi (times within the block). */
    void process (int n)
    {
        // No existing content kept, no extra clearing, and the storage from prepare is reused when
        // n fits; the probe is armed only later, around processBlock.
        buffer.setSize (2, n, false, false, true);
        buffer.clear();

        // Read before the block so a change in voice count during the block marks it as a rebuild.
        const auto voicesBefore = processor.synth.getNumVoices();
        Tally seen;
        {
            const Armed probe;
            processor.processBlock (buffer, midi);
            seen = probe.take();
        }

        // A rebuild takes precedence over warm-up: a first block after prepare that also changes
        // the voice count is counted as a rebuild, not a warm-up.
        auto& phase = processor.synth.getNumVoices() != voicesBefore ? report.rebuild
                    : firstAfterPrepare                              ? report.warmUp
                                                                     : report.steady;
        phase.tally += seen;
        ++phase.blocks;
        firstAfterPrepare = false;
        // The next block's MIDI is added by the test before the next call, with times relative to
        // that block.
        midi.clear();

        // Non-finite samples are only counted and never enter the peak, so a NaN cannot hide
        // behind a large peak.
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            for (int i = 0; i < n; ++i)
            {
                const auto sample = buffer.getSample (channel, i);

                if (! std::isfinite (sample))
                    ++report.nonFinite;
                else
                    report.peak = std::max (report.peak, std::abs (sample));
            }
        }
    }

    // Converts a plain value to the parameter's normalised 0 to 1 range and sets it through the
    // host-notifying setter, outside any armed probe.
    void setPlain (Param::Index row, float plain)
    {
        auto* parameter = processor.parameterTree.getParameter (parameterTable[static_cast<size_t> (row)].id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    PlainSynthAudioProcessor& processor;
    // Two channels from the start; prepare and process resize it.
    juce::AudioBuffer<float> buffer { 2, 1 };
    juce::MidiBuffer midi;
    Report report;

private:
    // Set by prepare and cleared after the first processed block.
    bool firstAfterPrepare = true;
};

/** Runs the body on a thread of its own: the host's audio thread is never its message thread. */
void onAudioThread (const std::function<void()>& body)
{
    // A new thread each time, so counting armed there never mixes with the test thread's
    // bookkeeping.
    std::thread audio (body);
    audio.join();
}

// Nine MIDI notes played together as the loud chord.
constexpr int chordNotes[] { 36, 48, 55, 60, 64, 67, 72, 76, 79 };

/** The loud chord of the host checks: on at onAt, off at offAt, sample times from the start. */
void addChord (juce::MidiBuffer& midi, juce::int64 blockStart, int n, juce::int64 onAt, juce::int64 offAt)
{
    // An event is added only when its time falls in the half-open range from blockStart to
    // blockStart plus n. Example: block 4096 to 8191 with offAt 6615 adds the note-offs at sample
    // 2519; a block of zero samples adds nothing.
    for (const auto note : chordNotes)
    {
        if (onAt >= blockStart && onAt < blockStart + n)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (127)), static_cast<int> (onAt - blockStart));

        if (offAt >= blockStart && offAt < blockStart + n)
            midi.addEvent (juce::MidiMessage::noteOff (1, note), static_cast<int> (offAt - blockStart));
    }
}

// One line per phase: our allocations and frees, then those made under the note list, waits, and
// each lock kind with a non-zero count; snprintf cuts a line at 255 characters.
std::string describe (const Report& report, const KnownLocks& known)
{
    std::string text = report.name + "\n";

    for (const auto& [label, phase] : { std::pair { "warm-up", &report.warmUp }, std::pair { "rebuild", &report.rebuild }, std::pair { "steady ", &report.steady } })
    {
        char line[256];
        std::snprintf (line, sizeof (line), "  %s %7lld blocks: ours %5lld allocations %5lld frees, framework note list %4lld/%4lld; %lld waits; locks",
                       label, static_cast<long long> (phase->blocks),
                       static_cast<long long> (Report::ourAllocations (known, *phase)), static_cast<long long> (Report::ourFrees (known, *phase)),
                       static_cast<long long> (phase->tally.allocationsUnder (known.noteList)), static_cast<long long> (phase->tally.freesUnder (known.noteList)),
                       static_cast<long long> (phase->tally.waits));
        text += line;

        for (int kind = 0; kind < static_cast<int> (LockKind::count); ++kind)
            if (const auto n = report.locksOf (known, static_cast<LockKind> (kind), *phase); n > 0)
                text += std::string (" ") + nameOf (static_cast<LockKind> (kind)) + " " + std::to_string (n);

        text += "\n";
    }

    return text;
}

class RealtimeSafety : public ::testing::Test
{
protected:
    /** What holds for every scenario: the settled callback never allocates, frees or waits, and
        locks only the keyboard's and the synthesiser's own mutexes (plus, where the scenario
        allows it, the framework's parameter notification). */
    static void expectRealtimeSafe (const Report& report, const KnownLocks& known)
    {
        // Printed even when every expectation holds, so the counts stay visible in passing runs.
        std::printf ("%s", describe (report, known).c_str());

        SCOPED_TRACE (report.name);
        EXPECT_EQ (report.nonFinite, 0);
        EXPECT_GT (report.peak, 0.0f) << "nothing was played, so nothing was checked";
        // Stops the check here if no block settled, since the steady expectations would then be
        // empty.
        ASSERT_GT (report.steady.blocks, 0);

        // Only the steady phase must be free of our allocations; warm-up and rebuild may allocate,
        // while waits, overflowing lock tables and foreign locks are checked in every phase.
        EXPECT_EQ (Report::ourAllocations (known, report.steady), 0);
        EXPECT_EQ (Report::ourFrees (known, report.steady), 0);

        for (const auto* phase : { &report.warmUp, &report.rebuild, &report.steady })
        {
            EXPECT_EQ (phase->tally.waits, 0);
            EXPECT_FALSE (phase->tally.tooManyLocks);
            EXPECT_EQ (report.locksOf (known, LockKind::foreign, *phase), 0);
        }

        // Seen on the real path, so the lock counting is known to work here.
        EXPECT_GT (report.locksOf (known, LockKind::keyboard, report.steady), 0);
        // These two keep the lock classification honest: if the known addresses were wrong,
        // neither would be seen on the real path.
        EXPECT_GT (report.locksOf (known, LockKind::voices, report.steady), 0);
    }
};

TEST_F (RealtimeSafety, ProbeCountsThisProcessCalls)
{
    // Without live hooks every count is zero and all later tests would pass vacuously.
    ASSERT_TRUE (audioThreadProbe::hooksAreLive());

    PlainSynthAudioProcessor processor;
    const KnownLocks known (processor);
    EXPECT_NE (known.keyboard, nullptr);
    EXPECT_NE (known.voices, nullptr);
    // The note list must be found, or ourAllocations would subtract the wrong thing.
    EXPECT_NE (known.noteList, nullptr);
    EXPECT_NE (known.keyboard, known.voices);
    EXPECT_NE (known.noteList, known.voices);
    EXPECT_EQ (known.classify (known.voices), LockKind::voices);
    EXPECT_EQ (known.classify (known.noteList), LockKind::noteList);
}

TEST_F (RealtimeSafety, ProcessingMatrixOfRatesAndBlockSizes)
{
    PlainSynthAudioProcessor processor;
    const KnownLocks known (processor);
    AudioThreadRun run (processor);
    // Six rates times seven block sizes give 42 prepares. At 44100 Hz the run is 13230 samples;
    // with 4096-sample blocks that is blocks of 4096, 4096, 4096 and 942, and the note-off at 6615
    // lands in the second.
    run.report.name = "processing matrix: 6 rates x 7 block sizes, chord played and released";

    onAudioThread ([&]
    {
        for (const auto sampleRate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
        {
            for (const auto blockSize : { 1, 16, 64, 250, 512, 1024, 4096 })
            {
                run.prepare (sampleRate, blockSize);
                // 0.3 s in samples, truncated.
                const auto length = static_cast<juce::int64> (sampleRate * 0.3);

                for (juce::int64 start = 0; start < length; start += blockSize)
                {
                    // The last block of a run is shorter when the length is not a multiple of the
                    // block size.
                    const auto n = static_cast<int> (std::min<juce::int64> (blockSize, length - start));
                    addChord (run.midi, start, n, 0, length / 2);
                    run.process (n);
                }

                // Each combination ends with a release, so the next prepare starts from scratch.
                processor.releaseResources();
            }
        }
    });

    expectRealtimeSafe (run.report, known);
    // Each of the 42 first blocks lands in warm-up or rebuild, never in steady.
    EXPECT_EQ (run.report.warmUp.blocks + run.report.rebuild.blocks, 42) << "one first block after each prepare";
}

TEST_F (RealtimeSafety, VariableBlockSizes)
{
    PlainSynthAudioProcessor processor;
    const KnownLocks known (processor);
    AudioThreadRun run (processor);
    run.report.name = "variable blocks: 1000 blocks of 0..1024 samples at 48 kHz, chord on and off every 0.25 s";

    onAudioThread ([&]
    {
        constexpr int maximumBlock = 1024;
        // 12000 samples at 48 kHz.
        const auto flip = static_cast<juce::int64> (48000 * 0.25);
        // A fixed seed, so the same sequence of block sizes is played on every run.
        juce::Random random (0x5eed);
        juce::int64 position = 0;
        run.prepare (48000.0, maximumBlock);

        for (int block = 0; block < 1000; ++block)
        {
            // Sizes 0 to 1024 inclusive, so empty blocks are processed too.
            const auto n = random.nextInt (maximumBlock + 1);
            // Position folded into a 24000-sample cycle, with the chord's note-on at 0 and its
            // note-off at 12000 of that cycle.
            addChord (run.midi, position % (2 * flip), n, 0, flip);
            run.process (n);
            position += n;
        }

        processor.releaseResources();
    });

    expectRealtimeSafe (run.report, known);
}

TEST_F (RealtimeSafety, FadesIntoChangedSoundsUnderAHeldChord)
{
    PlainSynthAudioProcessor processor;
    const KnownLocks known (processor);
    AudioThreadRun run (processor);
    run.report.name = "sound changes: a held chord, the change mark moved every 40 blocks of 64 samples, open during the block";
    int fadingBlocks = 0;

    onAudioThread ([&]
    {
        constexpr int blockSize = 64;
        run.prepare (48000.0, blockSize);

        for (int block = 0; block < 1000; ++block)
        {
            // The note-on falls in block 0 and the note-off at sample 64000, which no block in
            // this loop reaches, so the chord stays held.
            addChord (run.midi, static_cast<juce::int64> (block) * blockSize, blockSize, 0, 1000 * blockSize);

            // Blocks 39, 79 and so on up to 999: 25 blocks run with the mark open, and it closes
            // when the scope ends after the block.
            if (block % 40 == 39)
            {
                // Odd while open: the block sees a load in progress.
                const SoundChangeMark::Scope changing (processor.presetManager.soundChange);
                run.process (blockSize);
            }
            else
            {
                run.process (blockSize);
            }

            // Read after each block, on the audio thread, outside the probe.
            fadingBlocks += processor.declicker.isFading() ? 1 : 0;
        }

        processor.releaseResources();
    });

    expectRealtimeSafe (run.report, known);
    EXPECT_GT (fadingBlocks, 0) << "no change reached the output, so the fade was not checked";
}

TEST_F (RealtimeSafety, AutomationAtEveryVoiceCountWithArpeggiatorAndEffects)
{
    Report total;
    total.name = "automation: numvoices 1..25, arpeggiator and effects on, up to 10 changes per 32-sample block";
    std::unique_ptr<KnownLocks> firstKnown;

    // A fresh processor per voice count, each with its own lock addresses and report.
    for (int voices = 1; voices <= 25; ++voices)
    {
        PlainSynthAudioProcessor processor;
        const KnownLocks known (processor);
        AudioThreadRun run (processor);

        onAudioThread ([&]
        {
            constexpr int subBlock = 32;
            const auto length = static_cast<juce::int64> (48000 * 0.3);
            // Fixed per voice count, so every count replays the same random MIDI and automation on
            // each run.
            juce::Random random (0xa11 + voices);

            // Set before prepare; the rebuild they cause lands in the first block, so that block
            // counts as rebuild, not warm-up.
            run.setPlain (Param::numvoices, static_cast<float> (voices));
            run.setPlain (Param::arpon, 1.0f);
            run.setPlain (Param::fxon, 1.0f);
            run.prepare (48000.0, subBlock);

            std::vector<juce::RangedAudioParameter*> automated;

            // Every other parameter is automated, so the voice count and the two switches stay as
            // set.
            for (int row = 0; row < Param::count; ++row)
                if (row != Param::numvoices && row != Param::arpon && row != Param::fxon)
                    automated.push_back (processor.parameterTree.getParameter (parameterTable[static_cast<size_t> (row)].id));

            for (juce::int64 start = 0; start < length; start += subBlock)
            {
                // length is 14400 samples, so the note-off is at 8640, the start of block 270.
                addChord (run.midi, start, subBlock, 0, length * 6 / 10);

                // About one block in eight gets an extra note-on or note-off on a key from 30 to
                // 99, velocity 1 to 127, at a random time in the block.
                if (random.nextInt (8) == 0)
                {
                    const auto note = 30 + random.nextInt (70);
                    run.midi.addEvent (random.nextBool() ? juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (1 + random.nextInt (127)))
                                                         : juce::MidiMessage::noteOff (1, note),
                                       random.nextInt (subBlock));
                }

                // Zero to ten random normalised values, set between blocks on the audio thread
                // with the probe not armed.
                for (int change = random.nextInt (11); change > 0; --change)
                    automated[static_cast<size_t> (random.nextInt (static_cast<int> (automated.size())))]->setValueNotifyingHost (random.nextFloat());

                run.process (subBlock);
            }

            processor.releaseResources();
        });

        // Each voice count is checked on its own, so that a failure names it.
        run.report.name = "automation at numvoices " + std::to_string (voices);
        SCOPED_TRACE (run.report.name);
        EXPECT_EQ (Report::ourAllocations (known, run.report.steady), 0);
        EXPECT_EQ (Report::ourFrees (known, run.report.steady), 0);
        // Only one block may rebuild, so later automation never rebuilds the voices.
        EXPECT_EQ (run.report.rebuild.blocks, 1) << "the first block builds numvoices x 4 voice objects";

        for (const auto* phase : { &run.report.warmUp, &run.report.rebuild, &run.report.steady })
            EXPECT_EQ (run.report.locksOf (known, LockKind::foreign, *phase), 0) << describe (run.report, known);

        // Adds this count's phases into the running total checked after the last voice count.
        total += run.report;

        if (voices == 25)
            expectRealtimeSafe (total, known);
    }
}

TEST_F (RealtimeSafety, DenormalTailWithSubnormalsLeftOnByTheHost)
{
    PlainSynthAudioProcessor processor;
    const KnownLocks known (processor);
    AudioThreadRun run (processor);
    run.report.name = "denormal tail: note held 1.5 s, 6 s of release tail, host leaves subnormals on";

    onAudioThread ([&]
    {
        constexpr int blockSize = 512;
        // Passing false leaves subnormal numbers enabled on this thread, as a host might.
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (false);
        run.prepare (48000.0, blockSize);

        // 48000 times 1.5 over 512 is 140.625, so 140 held blocks; the tail is 562 blocks.
        const auto heldBlocks = static_cast<int> (48000 * 1.5 / blockSize);
        const auto tailBlocks = static_cast<int> (48000 * 6.0 / blockSize);

        for (int block = 0; block < heldBlocks + tailBlocks; ++block)
        {
            if (block == 0)
                run.midi.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 0);
            else if (block == heldBlocks)
                run.midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);

            run.process (blockSize);
        }

        processor.releaseResources();
    });

    expectRealtimeSafe (run.report, known);
}

TEST_F (RealtimeSafety, VoiceCountChangesPitchWheelAndOnScreenKeyboard)
{
    PlainSynthAudioProcessor processor;
    const KnownLocks known (processor);
    AudioThreadRun run (processor);
    run.report.name = "numvoices changed while playing, pitch wheel sweeps, on-screen keyboard notes";

    // Five voice counts, each played for one stretch; the test expects exactly one rebuild block
    // per count.
    const std::vector<float> voiceCounts { 16.0f, 4.0f, 1.0f, 25.0f, 8.0f };

    onAudioThread ([&]
    {
        constexpr int blockSize = 256;
        // 48000 times 0.25 over 256 is 46.875, so 46 blocks per voice count.
        const auto stretch = static_cast<int> (48000 * 0.25 / blockSize);
        run.prepare (48000.0, blockSize);

        for (size_t change = 0; change < voiceCounts.size(); ++change)
        {
            run.setPlain (Param::numvoices, voiceCounts[change]);

            for (int block = 0; block < stretch; ++block)
            {
                const auto start = static_cast<juce::int64> (block) * blockSize;
                // start restarts at zero for each count, so the chord sounds again; its note-off
                // at 5888 is the start of block 23.
                addChord (run.midi, start, blockSize, 0, stretch * blockSize / 2);
                // Stays within the 14-bit range 0 to 16383, at the middle of the block.
                run.midi.addEvent (juce::MidiMessage::pitchWheel (1, (block * 997) % 16384), blockSize / 2);

                // The editor's keyboard, between blocks, as the message thread would.
                if (block % 7 == 0)
                    processor.keyboardState.noteOn (1, 50 + block % 20, 0.8f);
                else if (block % 7 == 3)
                    processor.keyboardState.allNotesOff (1);

                // Keyboard calls above run on this thread before the block, outside the probe.
                run.process (blockSize);
            }
        }

        processor.releaseResources();
    });

    expectRealtimeSafe (run.report, known);
    EXPECT_EQ (run.report.rebuild.blocks, static_cast<std::int64_t> (voiceCounts.size()));
    EXPECT_GT (run.report.rebuild.tally.allocations, 0) << "a rebuild makes new voice objects";
}

TEST_F (RealtimeSafety, ModWheelNotifiesTheHostThroughTheFramework)
{
    PlainSynthAudioProcessor processor;
    // Not const: the notification mutexes are appended below.
    KnownLocks known (processor);
    AudioThreadRun run (processor);
    run.report.name = "mod wheel: controller 1 sweeps driving mix (row 44) and ps1 (row 0)";

    // The framework's notifying setter takes the parameter's and the processor's listener locks.
    for (const auto row : { Param::mix, Param::ps1 })
    {
        // Indexed by row, so the processor's parameter list is taken to be in table order.
        auto* target = processor.getParameters()[row];
        // Called on the test thread before any playing, to learn which mutexes the notifying
        // setter locks.
        const auto notification = tallyOf ([&] { target->setValueNotifyingHost (0.5f); });

        for (int i = 0; i < notification.distinctLocks; ++i)
            known.parameterNotification.push_back (notification.lockUses[static_cast<size_t> (i)].mutex);

        std::printf ("  setValueNotifyingHost on row %d: %lld allocations, %lld locks on %d mutexes\n", static_cast<int> (row),
                     static_cast<long long> (notification.allocations), static_cast<long long> (notification.locks), notification.distinctLocks);
    }

    onAudioThread ([&]
    {
        constexpr int blockSize = 128;
        run.prepare (48000.0, blockSize);

        // Two sweeps, one per mod wheel target, each replaying the chord from block 0.
        for (const auto target : { 44.0f, 0.0f })
        {
            run.setPlain (Param::mwtarget, target);

            for (int block = 0; block < 200; ++block)
            {
                // Note-on at sample 0, note-off at 19200, the start of block 150.
                addChord (run.midi, block * blockSize, blockSize, 0, 150 * blockSize);
                // Controller 1 steps by 5 and wraps at 128; its time within the block is the block
                // index until it wraps at 128.
                run.midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, (block * 5) % 128), block % blockSize);
                run.process (blockSize);
            }
        }

        processor.releaseResources();
    });

    expectRealtimeSafe (run.report, known);
    // Shows the mod wheel reached the notifying setter from inside the callback, which is why
    // those locks are allowed here.
    EXPECT_GT (run.report.locksOf (known, LockKind::parameterNotification, run.report.steady), 0);
}

TEST_F (RealtimeSafety, EditorOpenedResizedAndClosedWhileAudioPlays)
{
    PlainSynthAudioProcessor processor;
    const KnownLocks known (processor);
    AudioThreadRun run (processor);
    run.report.name = "the editor opened, resized through its whole range and closed 100 times while a chord plays";

    std::atomic<bool> editorDone { false };
    // Runs until the editor rounds finish, so the block count is not fixed.
    std::thread audio ([&]
    {
        constexpr int blockSize = 256;
        run.prepare (48000.0, blockSize);

        for (juce::int64 block = 0; ! editorDone; ++block)
        {
            // The note-off time is never reached, so the chord is held for the whole run.
            addChord (run.midi, block * blockSize, blockSize, 0, std::numeric_limits<juce::int64>::max());
            run.process (blockSize);
            // Between blocks and outside the armed probe, so the sleep is never counted as a wait.
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }

        processor.releaseResources();
    });

    // The message thread, as a host opens, drags and closes the window.
    for (int round = 0; round < 100; ++round)
    {
        // The unique_ptr owns the editor until it is reset below.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        for (const auto width : { 600, 804, 1165, 1920, 1000 })
        {
            // A height of 0.48 times the width, rounded: 600 gives 288.
            editor->setSize (width, juce::roundToInt (width * 0.48));
            pumpMessages (2);
        }

        // The processor is told before the editor is destroyed, as a host does.
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    // The audio thread writes the report, so it must be joined before the report is read.
    editorDone = true;
    audio.join();

    expectRealtimeSafe (run.report, known);
}
} // namespace
