/*
 * Loads and unloads the plug-in repeatedly through each factory the context holds, failing at the
 * first load that returns nothing or an instance with an empty name.
 */
#include "Check.h"
#include "Playing.h"

namespace validate
{
CheckResult checkLoad (const CheckContext& context)
{
    // There are 10 rounds per factory in quick mode and 50 otherwise.
    const auto rounds = context.quick ? 10 : 50;
    int formats = 0;

    for (const auto* factory : { &context.create, &context.createOther })
    {
        // A factory that tests false is skipped and left out of the format count.
        if (! *factory)
            continue;

        ++formats;

        for (int round = 0; round < rounds; ++round)
        {
            juce::String error;
            auto instance = (*factory) (error);

            if (instance == nullptr)
                return CheckResult::fail ("load " + juce::String (round + 1) + " of format " + juce::String (formats) + ": " + error);

            if (instance->getName().isEmpty())
                return CheckResult::fail ("load " + juce::String (round + 1) + " has no name");

            instance.reset();
        }
    }

    return CheckResult::pass (juce::String (rounds) + " loads and unloads of " + juce::String (formats) + " format(s)");
}
} // namespace validate
