/*
 * Two checks on what the plug-in does after a note ends. checkDenormals plays one held note and
 * then a long silent tail. It times each processBlock with this thread's CPU clock and fails if
 * the median of any one-second tail window costs more than twice the median of the sustained note,
 * or if SampleScan finds the output unclean. checkSilence renders a chord under three parameter
 * settings and measures how long after release the output stays at or above -80 dBFS. It fails if
 * any sample that loud falls in the last five seconds of a 45-second render. Each run builds a
 * fresh instance prepared at 48 kHz with 512-sample blocks.
 */
#include "Check.h"
#include "Playing.h"

#include <ctime>

namespace validate
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Takes the values by copy because nth_element reorders them. For an even count it returns the
// upper middle value, so {3,1,4,2} gives 3. An empty input gives 0.
double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;

    const auto middle = values.begin() + static_cast<std::ptrdiff_t> (values.size() / 2);
    std::nth_element (values.begin(), middle, values.end());
    return *middle;
}

// This thread's CPU time: other processes taking the core in between do not count, so the
// check holds on a loaded machine.
double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    // Only differences between two readings are used, so the clock's starting point does not
    // matter.
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1.0e-9;
}

/** Processes one block and returns its cost in seconds of CPU time. */
double timedBlock (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& events, SampleScan& scan)
{
    const auto start = threadSeconds();
    // Only processBlock is timed; scanning its output afterwards stays outside the measurement.
    processor.processBlock (buffer, events);
    const auto seconds = threadSeconds() - start;
    scan.add (buffer, buffer.getNumSamples());
    return seconds;
}
} // namespace

CheckResult checkDenormals (const CheckContext& context)
{
    const auto instance = makeInstance (context.create);
    instance->prepareToPlay (sampleRate, blockSize);

    // The host leaves subnormal numbers on: the plug-in must look after its own.
    juce::FloatVectorOperations::disableDenormalisedNumberSupport (false);

    // At 48 kHz with 512 samples, the note is held for 140 blocks and the tail is 2812 blocks (562
    // with --quick). A window is 93 blocks, just under one second.
    const auto heldBlocks = static_cast<int> (sampleRate * 1.5 / blockSize);
    const auto tailBlocks = static_cast<int> (sampleRate * (context.quick ? 6.0 : 30.0) / blockSize);
    const auto blocksPerWindow = static_cast<int> (sampleRate / blockSize);

    juce::AudioBuffer<float> buffer (channelsFor (*instance), blockSize);
    juce::MidiBuffer events;
    SampleScan scan;
    std::vector<double> steady;
    std::vector<double> tail;

    for (int block = 0; block < heldBlocks + tailBlocks; ++block)
    {
        buffer.clear();
        events.clear();

        // The note-off lands at sample 0 of block 140, so every tail block comes after the
        // release.
        if (block == 0)
            events.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 0);
        else if (block == heldBlocks)
            events.addEvent (juce::MidiMessage::noteOff (1, 60), 0);

        const auto seconds = timedBlock (*instance, buffer, events, scan);

        // The first half second settles the attack and decay; the rest of the note is the reference.
        if (block >= heldBlocks / 3 && block < heldBlocks)
            steady.push_back (seconds);
        else if (block >= heldBlocks)
            tail.push_back (seconds);
    }

    instance->releaseResources();

    // Bad output fails the check before any timing is judged.
    if (! scan.clean())
        return CheckResult::fail (scan.describe());

    // Medians over one-second windows shrug off the odd block that another process delayed.
    const auto reference = median (steady);
    double worst = 0.0;
    int worstWindow = 0;

    // The last window may be partial: 2812 tail blocks make 30 windows of 93 and a final one of
    // 22.
    for (int window = 0; window * blocksPerWindow < static_cast<int> (tail.size()); ++window)
    {
        const auto first = tail.begin() + window * blocksPerWindow;
        const auto last = tail.begin() + std::min (static_cast<int> (tail.size()), (window + 1) * blocksPerWindow);
        const auto cost = median (std::vector<double> (first, last));

        // A tie keeps the earlier window; worstWindow is roughly the number of seconds since
        // release.
        if (cost > worst)
        {
            worst = cost;
            worstWindow = window;
        }
    }

    const auto summary = "steady block " + juce::String (reference * 1.0e6, 1) + " us, worst tail second (" + juce::String (worstWindow)
                       + " s after release) " + juce::String (worst * 1.0e6, 1) + " us";

    // For example, a 40 us reference fails once any tail window's median is above 80 us.
    if (worst > 2.0 * reference)
        return CheckResult::fail (summary);

    return CheckResult::pass ("no subnormal sample; " + summary);
}

CheckResult checkSilence (const CheckContext& context)
{
    juce::ignoreUnused (context);

    // -80 dBFS, held for this long after the last louder sample.
    constexpr float quiet = 1.0e-4f;
    constexpr double quietSeconds = 5.0;
    constexpr double tailLimitSeconds = 40.0;
    // The chord is released after 24000 samples.
    constexpr auto releaseAt = static_cast<juce::int64> (sampleRate * 0.5);

    struct Setting
    {
        const char* name;
        std::vector<std::pair<Param::Index, float>> values;
    };

    // Values are plain units, set before prepareToPlay; "defaults" changes nothing.
    const std::vector<Setting> settings {
        { "defaults", {} },
        { "effects on", { { Param::fxon, 1.0f }, { Param::mix, 0.5f }, { Param::regen, 0.6f }, { Param::delay, 0.3f }, { Param::shimmer, 0.4f }, { Param::mod, 0.5f } } },
        { "long release", { { Param::release1, 4.0f } } },
    };

    juce::StringArray results;

    for (const auto& setting : settings)
    {
        const auto instance = makeInstance (context.create);

        for (const auto& [row, plain] : setting.values)
            setPlain (*instance, row, plain);

        instance->prepareToPlay (sampleRate, blockSize);

        std::vector<float> left;
        SampleScan scan;
        // 24000 + 48000 × 45 = 2,184,000 samples.
        const auto length = releaseAt + static_cast<juce::int64> (sampleRate * (tailLimitSeconds + quietSeconds));
        render (*instance, blockSize, length, chord (0, releaseAt), scan, &left);
        instance->releaseResources();

        if (! scan.clean())
            return CheckResult::fail (juce::String (setting.name) + ": " + scan.describe());

        if (scan.peak < quiet)
            return CheckResult::fail (juce::String (setting.name) + ": no sound from the chord");

        // Scans back for the last sample at or above the threshold; it ends at -1 if there is
        // none.
        auto lastLoud = static_cast<juce::int64> (left.size()) - 1;

        while (lastLoud >= 0 && std::abs (left[static_cast<size_t> (lastLoud)]) < quiet)
            --lastLoud;

        // For example, a last loud sample at index 119999 gives (120000 − 24000) / 48000 = 2.00 s.
        // A chord that died before release gives a negative value, shown as 0.
        const auto settledAfter = static_cast<double> (lastLoud + 1 - releaseAt) / sampleRate;

        // The last loud sample must end by sample 1,944,000, so the final five seconds are all
        // quiet.
        if (lastLoud + 1 > length - static_cast<juce::int64> (sampleRate * quietSeconds))
            return CheckResult::fail (juce::String (setting.name) + ": still above -80 dBFS " + juce::String (tailLimitSeconds, 0) + " s after release");

        results.add (juce::String (setting.name) + " " + juce::String (std::max (0.0, settledAfter), 2) + " s");
    }

    return CheckResult::pass ("below -80 dBFS and staying there after release: " + results.joinIntoString (", "));
}
} // namespace validate
