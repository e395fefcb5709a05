// The host's program list is the factory library; a program the host picks loads as the
// browser loads a preset, and the list never disturbs a state the host restores.
#include "common/StateBlock.h"
#include "engine/PlainSynthAudioProcessor.h"
#include "presets/FactoryPresets.h"
#include "presets/FactoryPrograms.h"
#include "presets/PresetFile.h"

#include <gtest/gtest.h>

namespace
{
using kestrune::factoryPrograms::count;
using kestrune::factoryPrograms::name;

std::map<juce::String, float> valuesOf (PlainSynthAudioProcessor& processor)
{
    std::map<juce::String, float> values;

    for (const auto& row : parameterTable)
        values[row.id] = processor.parameterTree.getRawParameterValue (row.id)->load();

    return values;
}

/** The values a fresh instance takes from an XML sound, as a browser load would give them. */
std::map<juce::String, float> valuesAfterLoading (const juce::XmlElement& sound)
{
    PlainSynthAudioProcessor reference;
    reference.parameterTree.replaceState (stateBlock::sanitise (sound, reference.parameterTree));
    return valuesOf (reference);
}

std::unique_ptr<juce::XmlElement> builtInSound (int index)
{
    const auto& file = kestrune::factoryPresets::embedded()[static_cast<size_t> (index)];
    return juce::parseXML (juce::String::fromUTF8 (reinterpret_cast<const char*> (file.data), static_cast<int> (file.size)));
}

juce::File libraryFileOf (PlainSynthAudioProcessor& processor, int index)
{
    return processor.presetManager.getPresetsFolder().getChildFile (kestrune::factoryPresets::embedded()[static_cast<size_t> (index)].fileName);
}

struct FactoryPrograms : ::testing::Test
{
    void SetUp() override
    {
        // A freshly seeded library for every case.
        kestrune::PresetManager::getUserPresetsFolder().deleteRecursively();
    }
};
} // namespace

TEST_F (FactoryPrograms, AreTheFactoryLibraryByName)
{
    PlainSynthAudioProcessor processor;

    ASSERT_EQ (processor.getNumPrograms(), static_cast<int> (kestrune::factoryPresets::embedded().size()));
    ASSERT_GT (processor.getNumPrograms(), 1);

    juce::StringArray names;

    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        const auto programName = processor.getProgramName (i);
        EXPECT_EQ (programName, kestrune::presetFile::metadataFromXml (*builtInSound (i)).name);
        // The LV2 description carries each name inside a quoted literal, unescaped.
        EXPECT_FALSE (programName.containsAnyOf ("\"\\\n\r")) << programName;
        EXPECT_TRUE (programName.isNotEmpty());
        names.add (programName);
    }

    names.sort (false);
    names.removeDuplicates (false);
    EXPECT_EQ (names.size(), processor.getNumPrograms());
    EXPECT_EQ (processor.getProgramName (-1), "");
    EXPECT_EQ (processor.getProgramName (processor.getNumPrograms()), "");

    // Hosts may rename programs; the factory names stay.
    processor.changeProgramName (0, "Evening");
    EXPECT_EQ (processor.getProgramName (0), name (0));
}

TEST_F (FactoryPrograms, PickedByTheHostLoadsAsTheBrowserDoes)
{
    PlainSynthAudioProcessor processor;
    auto& manager = processor.presetManager;
    const auto index = count() - 2;
    auto changesBefore = manager.soundChange.read();

    processor.parameterTree.getParameterAsValue ("volume2") = -9.0f;
    processor.parameterTree.getParameter ("ps1")->setValueNotifyingHost (0.9f);
    ASSERT_TRUE (processor.undoManager.canUndo() || processor.undoManager.getNumActionsInCurrentTransaction() > 0);
    const auto editedGain = processor.value (Param::volume2);

    const kestrune::Preset* told = nullptr;
    manager.onPresetChange = [&told] (const kestrune::Preset* preset) { told = preset; };
    processor.setCurrentProgram (index);

    ASSERT_NE (manager.program->preset, nullptr);
    EXPECT_EQ (manager.program->preset->filePath, libraryFileOf (processor, index).getFullPathName());
    EXPECT_EQ (manager.program->metadata.name, name (index));
    EXPECT_FALSE (manager.program->modified);
    ASSERT_TRUE (manager.selectedIndex.has_value());
    EXPECT_EQ (manager.getVisiblePresets()[*manager.selectedIndex], manager.program->preset);
    EXPECT_EQ (static_cast<int> (manager.selection.getProperty (kestrune::PresetManager::indexProperty)), static_cast<int> (*manager.selectedIndex));
    ASSERT_NE (told, nullptr);
    EXPECT_EQ (told->name, name (index));

    // Over unsaved edits the load is one undo step, as from the browser: undo brings them back.
    ASSERT_TRUE (processor.undoManager.canUndo());
    processor.undoManager.undo();
    EXPECT_EQ (processor.value (Param::volume2), editedGain);
    processor.undoManager.redo();
    EXPECT_NE (manager.soundChange.read(), changesBefore);
    EXPECT_EQ (valuesOf (processor), valuesAfterLoading (*builtInSound (index)));
    EXPECT_EQ (processor.getCurrentProgram(), index);

    // A factory sound the browser loads is the host's current program too.
    manager.selectPreset (0);
    EXPECT_EQ (processor.getCurrentProgram(), kestrune::factoryPrograms::indexOf (manager.program->metadata.name).value_or (-1));
    EXPECT_NE (processor.getCurrentProgram(), index);

    changesBefore = manager.soundChange.read();
    processor.setCurrentProgram (count());
    processor.setCurrentProgram (-1);
    EXPECT_EQ (manager.soundChange.read(), changesBefore);
}

TEST_F (FactoryPrograms, WithoutItsLibraryCopyTheBuiltInSoundLoads)
{
    const auto index = 1;

    // Gone, and renamed by the user: neither copy is the program any more.
    struct Case { const char* what; std::function<void (const juce::File&)> change; };
    const std::vector<Case> cases {
        { "deleted", [] (const juce::File& file) { file.deleteFile(); } },
        { "renamed", [] (const juce::File& file)
          {
              auto xml = juce::parseXML (file);
              auto renamed = kestrune::presetFile::makePresetXml ({ "Mine now", "me", "Pad", "" }, *xml);
              kestrune::presetFile::writePresetXml (*renamed, file);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        kestrune::PresetManager::getUserPresetsFolder().deleteRecursively();
        PlainSynthAudioProcessor fresh;
        c.change (libraryFileOf (fresh, index));
        fresh.presetManager.rescan();
        fresh.presetManager.selectPreset (0);

        fresh.setCurrentProgram (index);

        EXPECT_EQ (fresh.presetManager.program->preset, nullptr);
        EXPECT_FALSE (fresh.presetManager.selectedIndex.has_value());
        EXPECT_EQ (fresh.presetManager.program->metadata.name, name (index));
        EXPECT_EQ (fresh.getCurrentProgram(), index);
        EXPECT_EQ (fresh.parameterTree.state.getType().toString(), "Tarnowick");
        EXPECT_EQ (valuesOf (fresh), valuesAfterLoading (*builtInSound (index)));
    }
}

TEST_F (FactoryPrograms, AStateSavedBeforeProgramsExistedRestoresAsItWas)
{
    // A state block as the instrument wrote it before it had a program list: parameters only.
    PlainSynthAudioProcessor earlier;
    earlier.parameterTree.getParameterAsValue ("volume2") = -4.5f;
    earlier.parameterTree.getParameterAsValue ("arpon") = 1.0f;
    juce::MemoryBlock block;
    earlier.getStateInformation (block);
    const auto saved = valuesOf (earlier);

    PlainSynthAudioProcessor restored;
    restored.setCurrentProgram (3);
    restored.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    for (const auto& [id, value] : valuesOf (restored))
        EXPECT_FLOAT_EQ (value, saved.at (id)) << id; // a skewed range round-trips within a float step

    // A VST3 host syncs its program parameter after a restore with the program it reads back,
    // and the wrapper loads a program only when that differs from the current one: the current
    // one must not change with a restore that names no factory sound.
    EXPECT_EQ (restored.getCurrentProgram(), 3);
}
