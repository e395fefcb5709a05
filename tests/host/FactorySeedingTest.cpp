// The first instance of each built format fills an empty user preset folder with the factory
// library, wherever the plug-in is installed.
#include "PluginLoader.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>

namespace
{
juce::File builtBundle (const juce::String& format)
{
    if (format == "VST3") // .../Tarnowick.vst3/Contents/<arch>/Tarnowick.so
        return juce::File (TARNOWICK_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();

    return juce::File (TARNOWICK_LV2_PATH);
}

class FactorySeeding : public ::testing::TestWithParam<const char*>
{
};
} // namespace

TEST_P (FactorySeeding, FirstLoadFillsAnEmptyLibraryAndLeavesAFilledOneAlone)
{
    const auto library = kestrune::PresetManager::getUserPresetsFolder();
    library.deleteRecursively();

    juce::String error;
    {
        auto plugin = hosting::loadPlugin (builtBundle (GetParam()), 48000.0, 512, error);
        ASSERT_NE (plugin, nullptr) << error;
    }

    const auto seeded = library.findChildFiles (juce::File::findFiles, false, "*.xml");
    EXPECT_GT (seeded.size(), 0);
    EXPECT_EQ (static_cast<size_t> (seeded.size()), kestrune::factoryPresets::embedded().size());

    // A library with one preset left is the user's: nothing comes back.
    for (int i = 1; i < seeded.size(); ++i)
        seeded[i].deleteFile();

    {
        auto plugin = hosting::loadPlugin (builtBundle (GetParam()), 48000.0, 512, error);
        ASSERT_NE (plugin, nullptr) << error;
    }

    EXPECT_EQ (library.getNumberOfChildFiles (juce::File::findFiles, "*.xml"), 1);
}

INSTANTIATE_TEST_SUITE_P (BuiltFormats, FactorySeeding, ::testing::Values ("VST3", "LV2"));
