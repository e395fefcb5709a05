/*
 * Runs three rendering checks, each on a fresh instance, and collects the output with SampleScan.
 * checkProcessingMatrix plays a chord at every combination of 6 sample rates and 7 block sizes.
 * checkVariableBlocks feeds random block lengths from 0 up to the prepared maximum.
 * checkAutomation runs voice counts with the arpeggiator and effects on, while random parameter
 * changes and stray notes arrive before each 32-sample block. The matrix and automation checks
 * also fail when the peak exceeds fullScale. The matrix and variable-block checks fail when the
 * output is silent.
 */
#include "Check.h"
#include "Playing.h"

namespace validate
{
namespace
{
// The limiter holds every output sample within this.
constexpr float fullScale = 1.0f;

juce::String atRate (double sampleRate, int blockSize)
{
    // The rate is printed without decimals, for example "44100 Hz / 512".
    return juce::String (sampleRate, 0) + " Hz / " + juce::String (blockSize);
}
} // namespace

CheckResult checkProcessingMatrix (const CheckContext& context)
{
    const auto instance = makeInstance (context.create);
    const auto seconds = context.quick ? 0.15 : 0.6;
    juce::StringArray faults;

    for (const auto sampleRate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        for (const auto blockSize : { 1, 16, 64, 250, 512, 1024, 4096 })
        {
            // One instance is reused: each combination gets its own prepare and release.
            instance->prepareToPlay (sampleRate, blockSize);

            // At 44100 Hz in quick mode, the length is 6615 samples and the chord stops at 3307.
            // With blocks of 4096 that is one full block and one of 2519.
            const auto length = static_cast<juce::int64> (sampleRate * seconds);
            SampleScan scan;
            render (*instance, blockSize, length, chord (0, length / 2), scan);
            instance->releaseResources();

            // Silence is reported only when no sample was faulty and the peak stayed within range.
            if (! scan.clean() || scan.peak > fullScale)
                faults.add (atRate (sampleRate, blockSize) + ": " + scan.describe());
            else if (scan.peak == 0.0f)
                faults.add (atRate (sampleRate, blockSize) + ": no sound from a chord");
        }
    }

    if (! faults.isEmpty())
        return CheckResult::fail (juce::String (faults.size()) + " of 42 settings, first " + faults.joinIntoString ("; ", 0, 3));

    return CheckResult::pass ("6 rates x 7 block sizes, finite and within +-1");
}

CheckResult checkVariableBlocks (const CheckContext& context)
{
    const auto instance = makeInstance (context.create);
    constexpr auto maximumBlock = 1024;
    const auto blocks = context.quick ? 200 : 1000;

    instance->prepareToPlay (48000.0, maximumBlock);

    juce::Random random (0x5eed);
    juce::AudioBuffer<float> buffer (channelsFor (*instance), maximumBlock);
    juce::MidiBuffer events;
    SampleScan scan;
    juce::int64 position = 0;
    // This is 12000 samples, a quarter of a second at 48000 Hz.
    const auto keysFlip = static_cast<juce::int64> (48000 * 0.25);
    const auto keys = chord (0, keysFlip);

    for (int block = 0; block < blocks; ++block)
    {
        // nextInt (1025) gives 0 to 1024, so blocks of zero samples are included.
        const auto n = random.nextInt (maximumBlock + 1);
        buffer.setSize (buffer.getNumChannels(), n, false, false, true);
        buffer.clear();
        events.clear();

        // The chord plays and rests in turn, a quarter of a second each.
        keys (position % (2 * keysFlip), n, events);

        instance->processBlock (buffer, events);
        scan.add (buffer, n);
        position += n;
    }

    instance->releaseResources();

    if (! scan.clean())
        return CheckResult::fail (scan.describe());

    if (scan.peak == 0.0f)
        return CheckResult::fail ("no sound from the chord");

    return CheckResult::pass (juce::String (blocks) + " blocks of 0.." + juce::String (maximumBlock) + " samples: " + scan.describe());
}

CheckResult checkAutomation (const CheckContext& context)
{
    constexpr auto subBlock = 32;
    constexpr auto maximumChangesPerSubBlock = 10;
    const auto seconds = context.quick ? 0.1 : 0.3;
    // Quick mode runs only these four voice counts; the empty vector runs all 25.
    const auto voiceCounts = context.quick ? std::vector<int> { 1, 2, 9, 25 } : std::vector<int> {};

    juce::Random random (0xa11);
    juce::StringArray faults;
    int settingsRun = 0;

    for (int voices = 1; voices <= 25; ++voices)
    {
        if (! voiceCounts.empty() && std::find (voiceCounts.begin(), voiceCounts.end(), voices) == voiceCounts.end())
            continue;

        const auto instance = makeInstance (context.create);
        // These three are set before prepareToPlay and are left out of the automated list, so they
        // keep their values throughout.
        setPlain (*instance, Param::numvoices, static_cast<float> (voices));
        setPlain (*instance, Param::arpon, 1.0f);
        setPlain (*instance, Param::fxon, 1.0f);
        instance->prepareToPlay (48000.0, subBlock);

        std::vector<juce::AudioProcessorParameter*> automated;

        for (int row = 0; row < Param::count; ++row)
            if (row != Param::numvoices && row != Param::arpon && row != Param::fxon)
                if (auto* parameter = parameterAt (*instance, static_cast<Param::Index> (row)))
                    automated.push_back (parameter);

        // The chord stops at 60 % of the render. In quick mode that is 4800 samples, so it stops
        // at 2880.
        const auto keys = chord (0, static_cast<juce::int64> (48000 * seconds * 0.6));
        // The lambda captures random and automated by reference. render calls it once per
        // 32-sample block, before that block is processed.
        const auto moreKeys = [&] (juce::int64 blockStart, int n, juce::MidiBuffer& events)
        {
            keys (blockStart, n, events);

            // In about one block in eight, it adds a note-on or note-off for a note from 30 to 99,
            // at a random offset inside the block. A note-on gets a velocity from 1 to 127.
            if (random.nextInt (8) == 0)
            {
                const auto note = 30 + random.nextInt (70);
                events.addEvent (random.nextBool() ? juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (1 + random.nextInt (127)))
                                                   : juce::MidiMessage::noteOff (1, note),
                                 random.nextInt (n));
            }

            // Between 0 and 10 random parameters get new normalised values before each block.
            for (int change = random.nextInt (maximumChangesPerSubBlock + 1); change > 0 && ! automated.empty(); --change)
                automated[static_cast<size_t> (random.nextInt (static_cast<int> (automated.size())))]->setValueNotifyingHost (random.nextFloat());
        };

        SampleScan scan;
        render (*instance, subBlock, static_cast<juce::int64> (48000 * seconds), moreKeys, scan);
        instance->releaseResources();
        ++settingsRun;

        if (! scan.clean() || scan.peak > fullScale)
            faults.add ("Voices " + juce::String (voices) + ": " + scan.describe());
    }

    if (! faults.isEmpty())
        return CheckResult::fail (juce::String (faults.size()) + " of " + juce::String (settingsRun) + " voice counts, first " + faults.joinIntoString ("; ", 0, 3));

    return CheckResult::pass (juce::String (settingsRun) + " voice counts, arpeggiator and effects on, finite and within +-1");
}
} // namespace validate
