// A sound with unsaved edits is never lost to the browser or the toolbar: a click meant to edit
// a cell loads nothing, and every load, revert and save that replaces it is one undo step.
#include "EditorSession.h"
#include "editor/MouseSimulator.h"

#include "presets/ui/PresetsToolbar.h"

#include <gtest/gtest.h>

using namespace kestrune;

namespace
{
// Four switches of the window, each click one edit.
const std::array<const char*, 4> editedSwitches { "crap", "squaredenv", "oversmpld", "ss1" };

// Loads the next preset, remembers its name, then clicks each of the four switches and records
// their values, so every test starts with four unsaved edits over a loaded preset.
struct EditedSound : EditorSession
{
    EditedSound() : mouse (*editor)
    {
        manager().selectNext();
        loaded = manager().currentPreset->name;

        for (const auto* id : editedSwitches)
        {
            mouse.click (*editor->getMainWindow()->findChildWithID (id));
            static_cast<void> (folder.processor.parameterTree.copyState());
        }
        edited = switchValues();
    }

    // Values in the order of editedSwitches, so two snapshots compare element by element.
    std::vector<float> switchValues()
    {
        std::vector<float> values;
        for (const auto* id : editedSwitches)
            values.push_back (value (id));
        return values;
    }

    // Matches a tooltip or a button text, and throws so that a missing button fails with its name.
    juce::Button& toolbarButton (const juce::String& tooltipOrText)
    {
        auto* found = findInside<juce::Button> (toolbar(), [&] (juce::Button& b)
                                                { return b.getTooltip() == tooltipOrText || b.getButtonText() == tooltipOrText; });
        if (found == nullptr)
            throw std::runtime_error ("no toolbar button " + tooltipOrText.toStdString());
        return *found;
    }

    // The toolbar button that shows the preset name opens the browser.
    PresetsPanel& openBrowser()
    {
        mouse.click (toolbarButton (nameShown()));
        return toolbar().getPresetsPanel();
    }

    /** Where a cell of the open browser's table lies in the editor. */
    juce::Point<int> cell (int row, int column)
    {
        auto& table = toolbar().getPresetsPanel().getTable();
        auto& list = table.getTableListBox();
        auto& header = list.getHeader();
        const auto x = header.getColumnPosition (header.getIndexOfColumnId (column, true)).getCentreX();
        // The header's height plus row and a half row heights: with a 20-pixel row, row 3 would
        // sit 70 pixels below the header.
        const auto y = list.getHeaderHeight() + row * PresetsMetadataTable::rowHeight + PresetsMetadataTable::rowHeight / 2;
        // The mouse simulator works in the editor's coordinates, hence the conversion from the
        // list box's.
        return editor->getLocalPoint (&list, juce::Point<int> (x, y));
    }

    /** The sound, name and counts as they were before the load, and after it once more. */
    void expectUndoBringsTheEditsBackAndRedoTheLoad (const juce::String& loadedName)
    {
        EXPECT_NE (switchValues(), edited);
        EXPECT_TRUE (showsMods (0));
        EXPECT_EQ (nameShown(), loadedName);

        // One undo takes back the whole load: all four switch values, the shown name, the current
        // preset and the count of four edits return together.
        mouse.click (toolbarButton ("Undo"));
        EXPECT_EQ (switchValues(), edited) << "undo brings the edited sound back";
        EXPECT_EQ (nameShown(), loaded);
        EXPECT_EQ (manager().currentPreset->name, loaded);
        EXPECT_TRUE (showsMods (4)) << modsLabel().getText();
        EXPECT_TRUE (pumpUntil ([&] { return compareLabel().getText() == "edited"; }));

        mouse.click (toolbarButton ("Redo or see number of modifications"));
        EXPECT_NE (switchValues(), edited);
        EXPECT_EQ (nameShown(), loadedName);
        EXPECT_TRUE (showsMods (0));
    }

    MouseSimulator mouse;
    juce::String loaded;
    std::vector<float> edited;
};
} // namespace

TEST (UnsavedSound, ADoubleClickThatEditsAnotherPresetsCellLoadsNothing)
{
    EditedSound sound;
    ASSERT_TRUE (sound.showsMods (4));
    auto& table = sound.openBrowser().getTable();

    // A double-click on another preset's notes cell opens the cell editor.
    sound.mouse.doubleClick (sound.cell (3, PresetsMetadataTable::notesColumn));

    EXPECT_TRUE (table.getCellEditor().isBeingEdited());
    // Waits past the double-click timeout, with a margin, so a load a single click might schedule
    // would have run by now.
    pumpMessages (juce::MouseEvent::getDoubleClickTimeout() + 200);
    EXPECT_EQ (sound.manager().currentPreset->name, sound.loaded) << "no load behind the cell editor";
    EXPECT_EQ (sound.switchValues(), sound.edited);
    EXPECT_TRUE (sound.showsMods (4));
}

TEST (UnsavedSound, EveryLoadOverEditsIsOneStepThatUndoTakesBack)
{
    struct Case
    {
        const char* how;
        std::function<void (EditedSound&)> load;
    };

    const Case cases[] = {
        { "a row clicked with autoload on", [] (EditedSound& sound)
          {
              sound.openBrowser();
              sound.mouse.click (sound.cell (3, PresetsMetadataTable::nameColumn));
              // The autoload comes after the click, so the case waits for index 3 to be selected.
              ASSERT_TRUE (pumpUntil ([&] { return sound.manager().selectedIndex == size_t { 3 }; }));
          } },
        { "next", [] (EditedSound& sound) { sound.mouse.click (sound.toolbarButton (juce::CharPointer_UTF8 ("\xc2\xbb"))); } },
        { "previous", [] (EditedSound& sound) { sound.mouse.click (sound.toolbarButton (juce::CharPointer_UTF8 ("\xc2\xab"))); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        EditedSound sound;
        ASSERT_TRUE (sound.showsMods (4));

        c.load (sound);

        ASSERT_NE (sound.manager().currentPreset->name, sound.loaded);
        sound.expectUndoBringsTheEditsBackAndRedoTheLoad (sound.manager().currentPreset->name);
    }
}

TEST (UnsavedSound, TheEditedLabelRevertsAsAStepThatUndoTakesBack)
{
    EditedSound sound;
    ASSERT_TRUE (sound.showsMods (4));
    ASSERT_TRUE (pumpUntil ([&] { return sound.compareLabel().getText() == "edited"; }));

    // Clicking the label reverts to the loaded preset, which is then checked the same way as a
    // load.
    sound.mouse.click (sound.compareLabel());

    EXPECT_EQ (sound.compareLabel().getText(), "original");
    sound.expectUndoBringsTheEditsBackAndRedoTheLoad (sound.loaded);
}

TEST (UnsavedSound, SaveNewMakesTheSavedPresetTheProgram)
{
    EditedSound sound;
    ASSERT_TRUE (sound.showsMods (4));
    sound.mouse.click (sound.toolbarButton ("save"));
    auto& panel = sound.toolbar().getProgramPanel();
    ASSERT_TRUE (panel.isVisible());

    typeInto (property (panel, "Name"), "My Brass");
    sound.mouse.click (buttonWithText (panel, "save new"));

    EXPECT_EQ (sound.nameShown(), "My Brass");
    ASSERT_NE (sound.manager().currentPreset, nullptr);
    EXPECT_EQ (sound.manager().currentPreset->name, "My Brass");
    EXPECT_EQ (sound.manager().program->preset, sound.manager().currentPreset) << "so update writes it";
    // The sound is unchanged, yet it counts zero edits, as it now matches its own saved preset.
    EXPECT_TRUE (sound.showsMods (0));
    EXPECT_TRUE (pumpUntil ([&] { return sound.compareLabel().getText() == "original"; }));
    EXPECT_EQ (sound.switchValues(), sound.edited) << "saving keeps the sound";
}
