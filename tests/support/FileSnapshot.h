#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <string>

#include <sys/stat.h>

/** Every regular file below folder, by path relative to it, with its bytes; links, pipes and
    devices are left out (and never read). Two snapshots compare equal when no file changed.
    The bytes are kept as std::string, which compares empty files without a null pointer. */
inline std::map<juce::String, std::string> regularFilesBelow (const juce::File& folder)
{
    std::map<juce::String, std::string> files;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
    {
        struct stat info {};

        if (lstat (entry.getFile().getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
            continue;

        juce::MemoryBlock data;
        entry.getFile().loadFileAsData (data);
        auto& bytes = files[entry.getFile().getRelativePathFrom (folder)];

        if (data.getSize() > 0)
            bytes.assign (static_cast<const char*> (data.getData()), data.getSize());
    }

    return files;
}
