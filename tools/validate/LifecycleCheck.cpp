/*
 * Puts fresh instances through unusual call orders and gathers the audio faults each one causes.
 * The orders are: preparing twice, releasing without preparing, processing before preparing,
 * repeated suspend, release and prepare cycles, and processing on a second thread while the main
 * thread automates parameters and saves state. Each scenario sits in its own braces, so its
 * instance is destroyed before the next one starts. faultIn gives an empty string for clean audio,
 * so every step can add to faults unconditionally and the empty entries are dropped at the end.
 */
#include "Check.h"
#include "Playing.h"

#include <atomic>
#include <thread>

namespace validate
{
namespace
{
/** A few blocks with a chord; returns the scan of what came out. */
SampleScan playSome (juce::AudioProcessor& processor, int blockSize, juce::int64 samples)
{
    // With samples 48000, the chord starts at sample 0 and stops at 24000. At block size 1024 that
    // note-off lands in the block starting at 23552, at offset 448.
    SampleScan scan;
    render (processor, blockSize, samples, chord (0, samples / 2), scan);
    return scan;
}

juce::String faultIn (const char* step, const SampleScan& scan)
{
    // Clean audio gives an empty string, which removeEmptyStrings discards later.
    return scan.clean() ? juce::String() : juce::String (step) + ": " + scan.describe();
}
} // namespace

CheckResult checkLifecycle (const CheckContext& context)
{
    juce::StringArray faults;

    {
        const auto instance = makeInstance (context.create);
        instance->prepareToPlay (44100.0, 256);
        // The second prepare changes both the rate and the block size, with no release in between.
        // The playing that follows uses 1024-sample blocks, matching this second prepare.
        instance->prepareToPlay (96000.0, 1024);
        faults.add (faultIn ("prepared twice without release", playSome (*instance, 1024, 48000)));
        instance->releaseResources();
    }

    {
        const auto instance = makeInstance (context.create);
        // Releasing an instance that was never prepared adds no fault, so this step fails only by
        // crashing.
        instance->releaseResources();
        instance->releaseResources();
    }

    {
        // The host's play configuration may already name a size when it calls early.
        const auto instance = makeInstance (context.create);
        // prepareToPlay is never called on this instance.
        faults.add (faultIn ("process before prepare", playSome (*instance, 512, 4096)));
    }

    {
        const auto instance = makeInstance (context.create);
        instance->prepareToPlay (48000.0, 512);

        // There are 20 cycles, and each adds two entries. Even cycles prepare at 44100 and odd
        // cycles at 48000, so the rate changes on every re-prepare.
        for (int cycle = 0; cycle < 20; ++cycle)
        {
            instance->suspendProcessing (true);
            instance->suspendProcessing (false);
            faults.add (faultIn ("suspend and resume", playSome (*instance, 512, 2048)));

            instance->releaseResources();
            instance->prepareToPlay (cycle % 2 == 0 ? 44100.0 : 48000.0, 512);
            faults.add (faultIn ("release and prepare again", playSome (*instance, 512, 2048)));
        }

        instance->releaseResources();
    }

    {
        const auto instance = makeInstance (context.create);
        constexpr auto blockSize = 128;
        // The audio thread makes a fixed number of 128-sample calls; the main thread keeps working
        // until they are done.
        const auto calls = context.quick ? 1000 : 5000;
        instance->prepareToPlay (48000.0, blockSize);

        // Set by the audio thread after its last call and polled by the main loop.
        std::atomic<bool> done { false };
        // Only the audio thread writes it, and it is read only after the join.
        SampleScan threadScan;

        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (channelsFor (*instance), blockSize);
            juce::MidiBuffer events;

            for (int call = 0; call < calls; ++call)
            {
                buffer.clear();
                events.clear();

                // A note starts every 50 calls, and its pitch steps through 48 to 71 and wraps.
                // Call 100 plays 50, and call 1200 plays 48 again. All notes stop at every call
                // ending in 25 or 75.
                if (call % 50 == 0)
                    events.addEvent (juce::MidiMessage::noteOn (1, 48 + (call / 50) % 24, static_cast<juce::uint8> (100)), 0);
                else if (call % 50 == 25)
                    events.addEvent (juce::MidiMessage::allNotesOff (1), 0);

                instance->processBlock (buffer, events);
                threadScan.add (buffer, blockSize);
            }

            done = true;
        });

        juce::Random random (0x7d);
        int saves = 0;

        // Each pass changes at most one parameter, saves the state and runs the message loop once,
        // all while the other thread processes.
        while (! done)
        {
            const auto row = random.nextInt (Param::count);

            // Keep the voice count still: rebuilding voices is not what this exercises.
            if (auto* parameter = parameterAt (*instance, static_cast<Param::Index> (row)); parameter != nullptr && row != Param::numvoices)
                parameter->setValueNotifyingHost (random.nextFloat());

            juce::MemoryBlock state;
            instance->getStateInformation (state);
            ++saves;
            pumpMessages (1);
        }

        // threadScan is only read after the join.
        audio.join();
        instance->releaseResources();
        faults.add (faultIn ("processing on a second thread", threadScan));

        // saves stays zero if the audio thread finished before the main loop first tested done.
        if (saves == 0)
            faults.add ("no state saved while the second thread processed");
    }

    faults.removeEmptyStrings();

    if (! faults.isEmpty())
        return CheckResult::fail (faults.joinIntoString ("; "));

    return CheckResult::pass ("double prepare, lone release, early process, 20 suspend and release cycles, "
                              + juce::String (context.quick ? 1000 : 5000) + " calls on a second thread");
}
} // namespace validate
