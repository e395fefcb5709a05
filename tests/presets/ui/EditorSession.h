#pragma once

#include "BrowserTestSupport.h"
#include "editor/EditorTestSupport.h"
#include "editor/MouseSimulator.h"

#include "presets/ui/PresetsToolbar.h"

inline kestrune::PresetsToolbar& toolbarIn (juce::Component& editor)
{
    if (auto* found = findInside<kestrune::PresetsToolbar> (editor, [] (kestrune::PresetsToolbar&) { return true; }))
        return *found;
    throw std::runtime_error ("no presets toolbar");
}

/** The program's name as the toolbar's name button shows it. */
inline juce::String nameShownIn (juce::Component& editor)
{
    return findInside<juce::TextButton> (toolbarIn (editor), [] (juce::TextButton& b) { return b.getX() == 1; })->getButtonText();
}

/** An open editor on a processor with the factory library, and what its presets toolbar shows. */
struct EditorSession
{
    EditorSession() { editor = folder.openEditor(); }

    /** Opens the browser when it is closed and clicks the preset's row, as a musician loads one. */
    void loadFromBrowser (const juce::String& name)
    {
        MouseSimulator mouse (*editor);
        auto& panel = toolbar().getPresetsPanel();
        if (! panel.isVisible())
            mouse.click (buttonWithText (toolbar(), nameShown()));

        auto& table = panel.getTable();
        int row = 0;
        while (row < table.getNumRows() && table.cellText (row, kestrune::PresetsMetadataTable::nameColumn).first != name)
            ++row;
        if (row == table.getNumRows())
            throw std::runtime_error ("no row " + name.toStdString());

        auto& list = table.getTableListBox();
        list.scrollToEnsureRowIsOnscreen (row);
        const auto y = list.getHeaderHeight() + row * kestrune::PresetsMetadataTable::rowHeight
                       - list.getViewport()->getViewPositionY() + kestrune::PresetsMetadataTable::rowHeight / 2;
        mouse.click (editor->getLocalPoint (&list, juce::Point<int> (40, y)));
        if (! pumpUntil ([&] { return manager().currentPreset != nullptr && manager().currentPreset->name == name; }))
            throw std::runtime_error ("the row did not load " + name.toStdString());
    }

    kestrune::PresetManager& manager() { return folder.processor.presetManager; }
    juce::UndoManager& undo() { return folder.processor.undoManager; }

    kestrune::PresetsToolbar& toolbar() { return toolbarIn (*editor); }
    juce::String nameShown() { return nameShownIn (*editor); }

    juce::Label& modsLabel()
    {
        return *findInside<juce::Label> (toolbar(), [] (juce::Label& l) { return l.getText().startsWith ("mods"); });
    }

    juce::Label& compareLabel()
    {
        return *findInside<juce::Label> (toolbar(), [] (juce::Label& l) { return l.getName() == "compare"; });
    }

    /** The toolbar's modification text once its timer has caught up with the history. */
    bool showsMods (int count)
    {
        return pumpUntil ([&] { return modsLabel().getText() == "mods " + juce::String (count); });
    }

    void turnKnob (const char* id, float normalised)
    {
        folder.processor.parameterTree.getParameter (id)->setValueNotifyingHost (normalised);
        // The tree takes the value, with an undo step, on its timer or when its state is copied.
        static_cast<void> (folder.processor.parameterTree.copyState());
    }

    float value (const char* id) { return folder.processor.parameterTree.getParameter (id)->getValue(); }

    EditorTestFolder folder;
    std::unique_ptr<PlainSynthAudioProcessorEditor> editor;
};
