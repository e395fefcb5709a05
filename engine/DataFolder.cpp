/*
 * Builds the maker's data paths under the XDG config folder, and falls back to the older location
 * only when nothing lies at the new path and a file lies at the old one.
 */
#include "DataFolder.h"

#include "common/ProductInfo.h"

#include <cstdlib>

juce::File makerDataFolder()
{
    const juce::String configured (std::getenv ("XDG_CONFIG_HOME"));
    // A relative or empty value is ignored, as the XDG base directory rules require.
    const auto config = juce::File::isAbsolutePath (configured) ? juce::File (configured)
                                                                : juce::File ("~/.config");
    return config.getChildFile (makerDataFolderName);
}

juce::String makerDataPath (const juce::String& childName)
{
    return makerDataFolder().getChildFile (childName).getFullPathName();
}

juce::String legacyMakerDataPath (const juce::String& childName)
{
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName();
    return appData + "\\" + makerDataFolderName + "/" + childName;
}

juce::File fileOrLegacy (const juce::String& path, const juce::String& legacyPath)
{
    const juce::File file (path);

    if (! file.exists() && legacyPath.isNotEmpty() && juce::File (legacyPath).existsAsFile())
        return juce::File (legacyPath);

    return file;
}
