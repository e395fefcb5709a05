#include "SharedTempo.h"

#include "DataFolder.h"
#include "common/GuardedFile.h"
#include "common/SafeFileWrite.h"

#include <sys/stat.h>

namespace sharedTempo
{
juce::File file()
{
    return juce::File (makerDataPath ("internalBPMShared.txt"));
}

SaveResult save (const juce::File& target, float bpm)
{
    if (target.getFullPathName().isEmpty())
        return SaveResult::cannotCreate;

    // Never created empty first: another instance reading then would take a tempo of 0.
    struct stat info {};
    const auto existed = ::lstat (target.getFullPathName().toRawUTF8(), &info) == 0;

    if (! existed && target.getParentDirectory().createDirectory().failed())
        return SaveResult::cannotCreate;

    if (replaceFileSafely (target, juce::String (static_cast<double> (bpm), 2)))
        return SaveResult::saved;

    return existed ? SaveResult::writeFailed : SaveResult::cannotCreate;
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
