#include "SharedTempo.h"

#include "DataFolder.h"
#include "SafeFileWrite.h"

namespace sharedTempo
{
juce::File file()
{
    return juce::File (makerDataPath ("internalBPMShared.txt"));
}

SaveResult save (const juce::File& target, float bpm)
{
    if (target.getFullPathName().isEmpty() || target.create().failed())
        return SaveResult::cannotCreate;

    const auto text = juce::String (static_cast<double> (bpm), 2);
    return replaceFileSafely (target, text) ? SaveResult::saved : SaveResult::writeFailed;
}

float load (const juce::File& source)
{
    if (source.getFullPathName().isEmpty() || ! source.existsAsFile())
        return fallbackBpm;

    return static_cast<float> (source.loadFileAsString().getDoubleValue());
}
} // namespace sharedTempo
