// Loads a built plug-in binary as a host would and prints what the host sees.
#include "../common/PluginLoader.h"

#include <iostream>

// Exits with 2 for wrong usage, 1 when nothing could be loaded and 0 after printing.
int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: tarnowick-inspect PLUGIN.vst3|PLUGIN.lv2" << std::endl;
        return 2;
    }

    // Sets up the framework's message thread for the whole run, which loadPlugin needs, and tears
    // it down when main returns.
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::String error;
    // A relative argument is resolved against the working directory; 48 kHz and 512-sample blocks
    // are only what the instance is created with.
    const auto plugin = hosting::loadPlugin (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]), 48000.0, 512, error);

    if (plugin == nullptr)
    {
        std::cerr << "tarnowick-inspect: " << error << std::endl;
        return 1;
    }

    std::cout << "name: " << plugin->getName() << '\n';
    std::cout << "format: " << plugin->getPluginDescription().pluginFormatName << '\n';
    std::cout << "version: " << plugin->getPluginDescription().version << '\n';
    std::cout << "midi in: " << (plugin->acceptsMidi() ? "yes" : "no")
              << ", midi out: " << (plugin->producesMidi() ? "yes" : "no") << '\n';

    for (const auto& line : hosting::describeBuses (*plugin))
        std::cout << line << '\n';

    // A VST3 host also sees the wrapper's bypass, program and MIDI-controller parameters after ours.
    const auto& parameters = plugin->getParameters();
    int shown = 0;

    // Only the plug-in's own parameters are printed and counted; the wrapper's ones just add to
    // the total.
    for (auto* parameter : parameters)
    {
        if (hosting::isAddedByWrapper (*parameter))
            continue;

        const auto name = parameter->getName (64);
        // Index padded to two columns and name to sixteen, so the values line up for indices under
        // 100 and names of up to 16 characters.
        std::cout << "  " << juce::String (parameter->getParameterIndex()).paddedLeft (' ', 2) << "  "
                  << name.paddedRight (' ', 16) << "  " << parameter->getCurrentValueAsText() << '\n';
        ++shown;
    }

    std::cout << shown << " parameters";

    // The difference is the number of parameters skipped above.
    if (parameters.size() > shown)
        std::cout << " (and " << (parameters.size() - shown) << " added by the plug-in format's wrapper)";

    std::cout << std::endl;

    return 0;
}
