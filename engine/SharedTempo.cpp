#include "SharedTempo.h"

#include "DataFolder.h"
#include "common/GuardedFile.h"
#include "common/SafeFileWrite.h"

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
    // A pipe, a device or a huge file in its place counts as no file.
    juce::MemoryBlock data;
    juce::String error;

    if (! guardedFile::readSmallRegularFile (source, maximumFileBytes, data, error))
        return fallbackBpm;

    return static_cast<float> (data.toString().getDoubleValue());
}
} // namespace sharedTempo
