#include "../engine/PlainSynthAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PlainSynthAudioProcessor();
}
