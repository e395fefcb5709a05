// Reads the parameter values out of a plug-in state that a host saved, or prints the values
// a new instance starts with, one "value ID VALUE" line each (nine decimals), for the host
// tests' scripts.
//   tarnowick-host-state FILE      the first framework state string ("...:StateString> "...")
//   tarnowick-host-state --defaults
#include "common/StateBlock.h"
#include "engine/PlainSynthAudioProcessor.h"

#include <iostream>

namespace
{
void printValues (PlainSynthAudioProcessor& processor)
{
    for (const auto& row : parameterTable)
        std::cout << "value " << row.id << ' ' << juce::String (processor.parameterTree.getRawParameterValue (row.id)->load(), 9) << '\n';
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: tarnowick-host-state FILE | --defaults" << std::endl;
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    PlainSynthAudioProcessor processor;
    const juce::String argument (argv[1]);

    if (argument != "--defaults")
    {
        // The framework's LV2 wrapper stores its state block as text in its own base-64 form.
        const auto text = juce::File::getCurrentWorkingDirectory().getChildFile (argument).loadFileAsString();
        const auto encoded = text.fromFirstOccurrenceOf (":StateString> \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
        juce::MemoryBlock block;

        if (encoded.isEmpty() || ! block.fromBase64Encoding (encoded) || stateBlock::read (block.getData(), static_cast<int> (block.getSize())) == nullptr)
        {
            std::cerr << "tarnowick-host-state: no state in " << argument << std::endl;
            return 1;
        }

        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    printValues (processor);
    return 0;
}
