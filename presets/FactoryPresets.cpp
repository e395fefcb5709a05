#include "FactoryPresets.h"

#include "engine/SafeFileWrite.h"

namespace kestrune::factoryPresets
{
int writeAll (const juce::File& folder)
{
    int written = 0;

    for (const auto& file : embedded())
    {
        const auto target = folder.getChildFile (file.fileName);

        if (replaceFileSafely (target, file.data, file.size))
            ++written;
        else
            juce::Logger::writeToLog ("Tarnowick: cannot write factory preset " + target.getFullPathName());
    }

    return written;
}
} // namespace kestrune::factoryPresets
