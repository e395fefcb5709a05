#include "Check.h"
#include "OwnState.h"
#include "Playing.h"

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

/** Sets every one of our parameters to a random value and returns the plain values taken. */
std::vector<float> randomise (juce::AudioProcessor& processor, juce::Random& random)
{
    for (const auto row : ourRows (processor))
        parameterAt (processor, row)->setValueNotifyingHost (random.nextFloat());

    return valuesOf (processor);
}

/** Empty when every parameter holds its expected plain value, otherwise the first that does not. */
juce::String compareValues (juce::AudioProcessor& processor, const std::vector<float>& expected)
{
    const auto rows = ourRows (processor);

    if (rows.size() != expected.size())
        return juce::String (rows.size()) + " parameters where " + juce::String (expected.size()) + " were saved";

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& entry = parameterTable[static_cast<size_t> (rows[i])];
        const auto actual = plainAt (processor, rows[i]);

        // Within a millionth of the parameter's span.
        if (std::abs (actual - expected[i]) > parameterTolerance * static_cast<float> (entry.max - entry.min))
            return juce::String (entry.id) + " is " + juce::String (actual, 7) + ", saved " + juce::String (expected[i], 7);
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

    const auto saved = randomise (*first, random);
    const auto block = save (*first);

    if (block.isEmpty())
        return CheckResult::fail ("the saved state is empty");

    // Into the same instance, after moving every parameter away from the saved values.
    randomise (*first, random);
    restore (*first, block);

    if (const auto mismatch = compareValues (*first, saved); mismatch.isNotEmpty())
        return CheckResult::fail ("restored into the same instance: " + mismatch);

    if (save (*first) != block)
        return CheckResult::fail ("the same instance saves a different block after the restore");

    // Into a new instance.
    const auto second = makeInstance (context.create);
    restore (*second, block);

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

    // Noise and the random LFO wave are the only sources that differ from run to run.
    setPlain (*source, Param::ss1, 0.0f);
    setPlain (*source, Param::lfowave, static_cast<float> (random.nextInt (4)) * 0.25f);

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

    if (const auto mismatch = compareValues (*target, valuesOf (*source)); mismatch.isNotEmpty())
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
