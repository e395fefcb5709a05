#pragma once

#include <juce_core/juce_core.h>

#include <map>

#include <sys/stat.h>

/** Every regular file below folder, by path relative to it, with its bytes; links, pipes and
    devices are left out (and never read). Two snapshots compare equal when no file changed. */
inline std::map<juce::String, juce::MemoryBlock> regularFilesBelow (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> files;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
    {
        struct stat info {};

        if (lstat (entry.getFile().getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode))
            entry.getFile().loadFileAsData (files[entry.getFile().getRelativePathFrom (folder)]);
    }

    return files;
}
