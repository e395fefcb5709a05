/*
 * Writes each embedded factory preset into the folder under its own file name, replacing what is
 * there, and counts the successes. Each failure is logged with its path and reason.
 */
#include "FactoryPresets.h"

#include "common/SafeFileWrite.h"

namespace kestrune::factoryPresets
{
int writeAll (const juce::File& folder)
{
    int written = 0;

    for (const auto& file : embedded())
    {
        const auto target = folder.getChildFile (file.fileName);
        juce::String error;

        if (replaceFileSafely (target, file.data, file.size, error))
            ++written;
        else
            juce::Logger::writeToLog ("Tarnowick: cannot write factory preset " + target.getFullPathName() + ": " + error);
    }

    return written;
}
} // namespace kestrune::factoryPresets
