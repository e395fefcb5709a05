// Loads a built plug-in as a host would and puts it through the checks a host relies on.
#include "BareDisplay.h"
#include "IsolatedHome.h"
#include "PluginLoader.h"
#include "Suite.h"

#include <cstdlib>
#include <iostream>

namespace
{
// Printed after any argument error; the check names listed must match allChecks.
constexpr auto usage = "usage: tarnowick-validate PLUGIN.vst3|PLUGIN.lv2 [--other PATH] [--check NAME]... [--quick]\n"
                       "checks: load processing variable-blocks automation denormals silence state\n"
                       "        state-across-formats parameters buses lifecycle editor\n"
                       "--quick shortens the loops: 10 loads, shorter renders, 4 voice counts, 6 s of tail,\n"
                       "        200 variable blocks and 1000 threaded process calls";

// An empty path gives an empty factory, which checkStateAcrossFormats treats as having no second
// format. A relative path is resolved against the working directory once, here. Each later call
// loads a new instance from that bundle at 48 kHz with 512-sample blocks.
validate::ProcessorFactory factoryFor (const juce::String& path)
{
    if (path.isEmpty())
        return {};

    const auto bundle = validate::bundleOf (juce::File::getCurrentWorkingDirectory().getChildFile (path));

    return [bundle] (juce::String& error) -> std::unique_ptr<juce::AudioProcessor>
    {
        return hosting::loadPlugin (bundle, 48000.0, 512, error);
    };
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    validate::Options options;

    if (const auto error = validate::parseOptions (arguments, options); error.isNotEmpty())
    {
        std::cerr << "tarnowick-validate: " << error << '\n' << usage << std::endl;
        // Exit code 2 means bad arguments, kept apart from 1, which means failed checks.
        return 2;
    }

    // An installed copy under ~/.lv2 with the same URI would otherwise shadow the bundle under test.
    const auto home = makeIsolatedHome ("validate");
    const BareDisplayAtoms atoms;
    int failed = 1;

    {
        // Scoped to this block, so JUCE shuts down before the isolated home is removed below.
        const juce::ScopedJuceInitialiser_GUI juce;

        validate::CheckContext context;
        context.create = factoryFor (options.pluginPath);
        context.createOther = factoryFor (options.otherPath);
        context.quick = options.quick;
        context.displayAvailable = atoms.displayAvailable();

        failed = validate::runSuite (validate::allChecks(), context, options.onlyChecks, std::cout).failed;
    }

    if (home != juce::File())
        home.deleteRecursively();

    // Skipped checks do not affect the exit code.
    return failed == 0 ? 0 : 1;
}
