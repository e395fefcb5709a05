/*
 * Checks a fresh instance's bus layouts. It must start as one stereo output without inputs and
 * refuse a mono output and stereo or mono side chains while keeping its layout. It must then take
 * the default back and still render a clean, sounding signal.
 */
#include "Check.h"
#include "Playing.h"

namespace validate
{
CheckResult checkBuses (const CheckContext& context)
{
    const auto instance = makeInstance (context.create);
    const auto original = instance->getBusesLayout();

    if (! original.inputBuses.isEmpty() || original.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return CheckResult::fail ("default layout is not one stereo output without inputs");

    juce::AudioProcessor::BusesLayout mono = original;
    mono.outputBuses.getReference (0) = juce::AudioChannelSet::mono();

    juce::AudioProcessor::BusesLayout sideChain = original;
    sideChain.inputBuses.add (juce::AudioChannelSet::stereo());

    juce::AudioProcessor::BusesLayout monoSideChain = original;
    monoSideChain.inputBuses.add (juce::AudioChannelSet::mono());

    const std::pair<const char*, juce::AudioProcessor::BusesLayout> refused[] {
        { "mono output", mono },
        { "stereo side chain", sideChain },
        { "mono side chain", monoSideChain },
    };

    // Each layout is refused twice, by the query and by an attempt to set it, and a refused set
    // must leave the layout untouched.
    for (const auto& [name, layout] : refused)
    {
        if (instance->checkBusesLayoutSupported (layout))
            return CheckResult::fail (juce::String (name) + " layout reported as supported");

        if (instance->setBusesLayout (layout))
            return CheckResult::fail (juce::String (name) + " layout accepted");

        if (instance->getBusesLayout() != original)
            return CheckResult::fail ("refusing the " + juce::String (name) + " layout changed the layout");
    }

    if (! instance->setBusesLayout (original) || instance->getBusesLayout() != original)
        return CheckResult::fail ("the default layout does not restore");

    // And it still plays in the restored layout.
    instance->prepareToPlay (48000.0, 512);
    SampleScan scan;
    // 24000 samples at 48 kHz is half a second, in blocks of 512.
    render (*instance, 512, 24000, chord (0, 12000), scan);
    instance->releaseResources();

    // A silent render fails too, not just a dirty one.
    if (! scan.clean() || scan.peak == 0.0f)
        return CheckResult::fail ("after restoring the layout: " + scan.describe());

    return CheckResult::pass ("mono and side-chain layouts refused, default restored and playing");
}
} // namespace validate
