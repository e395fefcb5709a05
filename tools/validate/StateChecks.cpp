#include "Check.h"
#include "OwnState.h"
#include "Playing.h"

#include <limits>

namespace validate
{
namespace
{
constexpr float parameterTolerance = 1.0e-6f;
constexpr float audioTolerance = 1.0e-5f;

std::vector<Param::Index> ourRows (juce::AudioProcessor& processor)
{
    std::vector<Param::Index> found;

    for (int row = 0; row < Param::count; ++row)
        if (parameterAt (processor, static_cast<Param::Index> (row)) != nullptr)
            found.push_back (static_cast<Param::Index> (row));

    return found;
}

/** Plain values of the rows found, in table order. */
std::vector<float> valuesOf (juce::AudioProcessor& processor)
{
    std::vector<float> values;

    for (const auto row : ourRows (processor))
        values.push_back (plainAt (processor, row));

    return values;
}

/** Plain values of the 57 rows as the plug-in itself holds them: read from its own state block,
    so a format's host-side parameter cache (refreshed on its own schedule) does not blur it.
    NaN marks a row missing from the block. */
std::vector<float> valuesInState (juce::AudioProcessor& processor)
{
    std::vector<float> values (parameterTable.size(), std::numeric_limits<float>::quiet_NaN());
    const auto block = ownState (processor);

    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize())))
        for (size_t row = 0; row < parameterTable.size(); ++row)
            for (auto* entry : xml->getChildWithTagNameIterator ("PARAM"))
                if (entry->getStringAttribute ("id") == parameterTable[row].id)
                    values[row] = static_cast<float> (entry->getDoubleAttribute ("value"));

    return values;
}

/** Runs a few blocks: some formats report restored values to the host only from the audio
    callback, as a real host would see them. */
void settle (juce::AudioProcessor& processor)
{
    SampleScan scan;
    processor.prepareToPlay (48000.0, 512);
    render (processor, 512, 2048, {}, scan, nullptr);
    processor.releaseResources();
    pumpMessages (20);
}

/** Sets every one of our parameters to a random legal value (on a step, for stepped ones,
    which a format may snap on restore) and returns the plain values taken. */
std::vector<float> randomise (juce::AudioProcessor& processor, juce::Random& random)
{
    for (const auto row : ourRows (processor))
    {
        auto* parameter = parameterAt (processor, row);
        auto value = random.nextFloat();

        if (const auto steps = parameter->getNumSteps(); steps > 1 && steps < juce::AudioProcessor::getDefaultNumParameterSteps())
            value = std::round (value * static_cast<float> (steps - 1)) / static_cast<float> (steps - 1);

        parameter->setValueNotifyingHost (value);
    }

    settle (processor); // some formats deliver parameter changes only from the audio callback
    return valuesOf (processor);
}


/** Empty when every parameter the plug-in holds has its expected plain value, otherwise the
    first that does not. */
juce::String compareValues (juce::AudioProcessor& processor, const std::vector<float>& expected)
{
    const auto actual = valuesInState (processor);

    for (size_t row = 0; row < parameterTable.size(); ++row)
    {
        const auto& entry = parameterTable[row];

        // Within a millionth of the parameter's span.
        if (! (std::abs (actual[row] - expected[row]) <= parameterTolerance * static_cast<float> (entry.max - entry.min)))
            return juce::String (entry.id) + " is " + juce::String (actual[row], 7) + ", saved " + juce::String (expected[row], 7);
    }

    return {};
}

juce::MemoryBlock save (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restore (juce::AudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

juce::String formatName (juce::AudioProcessor& processor)
{
    if (auto* hosted = dynamic_cast<juce::AudioPluginInstance*> (&processor))
        return hosted->getPluginDescription().pluginFormatName;

    return "in-process";
}
} // namespace

CheckResult checkState (const CheckContext& context)
{
    juce::Random random (0x57a7e);
    const auto first = makeInstance (context.create);

    if (ourRows (*first).empty())
        return CheckResult::fail ("none of the parameters found to randomise");

    randomise (*first, random);
    const auto saved = valuesInState (*first);
    const auto block = save (*first);

    if (block.isEmpty())
        return CheckResult::fail ("the saved state is empty");

    // Into the same instance, after moving every parameter away from the saved values.
    randomise (*first, random);
    restore (*first, block);
    settle (*first);

    if (const auto mismatch = compareValues (*first, saved); mismatch.isNotEmpty())
        return CheckResult::fail ("restored into the same instance: " + mismatch);

    if (save (*first) != block)
        return CheckResult::fail ("the same instance saves a different block after the restore");

    // Into a new instance.
    const auto second = makeInstance (context.create);
    restore (*second, block);
    settle (*second);

    if (const auto mismatch = compareValues (*second, saved); mismatch.isNotEmpty())
        return CheckResult::fail ("restored into a new instance: " + mismatch);

    if (save (*second) != block)
        return CheckResult::fail ("a new instance saves a different block after the restore");

    return CheckResult::pass (juce::String (saved.size()) + " parameters restored, " + juce::String (block.getSize()) + "-byte block saved again unchanged");
}

CheckResult checkStateAcrossFormats (const CheckContext& context)
{
    if (! context.createOther)
        return CheckResult::skip ("needs the second format: give --other PATH");

    auto source = makeInstance (context.create);
    auto target = makeInstance (context.createOther);

    // From VST3 into LV2 whichever way round the paths came.
    if (formatName (*target) == "VST3")
        std::swap (source, target);

    juce::Random random (0xc055);
    randomise (*source, random);

    // Noise, the random LFO wave, the arpeggiator's random order and velocities and the space
    // effects (their delay modulation runs on random waves) differ from run to run.
    setPlain (*source, Param::ss1, 0.0f);
    setPlain (*source, Param::fxon, 0.0f);
    setPlain (*source, Param::lfowave, static_cast<float> (random.nextInt (4)) * 0.25f);
    setPlain (*source, Param::arpmode, static_cast<float> (random.nextInt (4)));
    setPlain (*source, Param::arpVelo, static_cast<float> (random.nextInt (4)));

    // Keep it audible, so the comparison means something.
    setPlain (*source, Param::volume1, 0.8f);
    setPlain (*source, Param::volume2, 0.0f);
    setPlain (*source, Param::gainatkey, 1.0f);

    const auto state = ownState (*source);

    if (state.isEmpty())
        return CheckResult::fail ("no state block found in the " + formatName (*source) + " state");

    if (! restoreOwnState (*target, state))
        return CheckResult::fail ("cannot wrap the block in a " + formatName (*target) + " state");

    const auto direction = formatName (*source) + " state into " + formatName (*target);
    settle (*target);
    settle (*source); // the same history on both sides

    if (const auto mismatch = compareValues (*target, valuesInState (*source)); mismatch.isNotEmpty())
        return CheckResult::fail (direction + ": " + mismatch);

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    const auto length = static_cast<juce::int64> (sampleRate * 2.0);
    std::vector<float> heard[2];
    SampleScan scans[2];
    int index = 0;

    for (auto* instance : { source.get(), target.get() })
    {
        instance->prepareToPlay (sampleRate, blockSize);
        render (*instance, blockSize, length, chord (0, length / 2), scans[index], &heard[index]);
        instance->releaseResources();
        ++index;
    }

    if (scans[0].peak == 0.0f)
        return CheckResult::fail (direction + ": the source renders silence, nothing to compare");

    float largest = 0.0f;
    size_t at = 0;

    for (size_t i = 0; i < std::min (heard[0].size(), heard[1].size()); ++i)
    {
        const auto difference = std::abs (heard[0][i] - heard[1][i]);

        if (! (difference <= largest))
        {
            largest = difference;
            at = i;
        }
    }

    const auto summary = direction + ": largest difference " + juce::String (largest, 8) + " at sample " + juce::String (at);

    if (! (largest <= audioTolerance) || heard[0].size() != heard[1].size())
        return CheckResult::fail (summary);

    return CheckResult::pass (summary);
}
} // namespace validate
