#include "DataFolder.h"

#include "common/ProductInfo.h"

juce::String makerDataPath (const juce::String& childName)
{
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName();
    return appData + "\\" + makerDataFolderName + "/" + childName;
}
