#pragma once

#include "presets/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <optional>

namespace kestrune
{
/** The browser's table: one row per visible preset, with name, type, author and notes.
    Selecting a row loads its preset while autoload is on; a double click edits a cell in
    place, and the click it starts with loads nothing: a row selected by a click loads once
    the time for a double click has passed without one. Accepted edits stay pending, drawn in their own colour, until the presets panel
    saves them. The rows follow the manager: its selection, and every change of its visible
    list (a rescan or a new filter, from this editor or another one on the same instance). */
class PresetsMetadataTable : public juce::Component,
                             public juce::TableListBoxModel,
                             public juce::ValueTree::Listener,
                             private juce::Timer
{
public:
    /** An unsaved edit; an empty text leaves that column as the preset has it. */
    struct PendingEdit
    {
        juce::String name, type, author, notes;
    };

    /** The in-place cell editor: a label edited on a double click whose text must pass
        validate; a rejected text stays in it for 2.1 s and is then dropped. */
    class EditableTextComponent : public juce::Label,
                                  public juce::Timer
    {
    public:
        EditableTextComponent();

        std::function<bool (const juce::String&)> validate = [] (const juce::String&) { return true; };

        void textEditorReturnKeyPressed (juce::TextEditor&) override;
        void timerCallback() override;
        void editorShown (juce::TextEditor*) override;

        static constexpr int rejectedMilliseconds = 2100;
    };

    explicit PresetsMetadataTable (PresetManager&);
    ~PresetsMetadataTable() override;

    enum Column
    {
        nameColumn = 1,
        typeColumn,
        authorColumn,
        notesColumn
    };

    static constexpr int rowHeight = 16;

    std::function<void()> onEdit = [] {};
    bool autoload = true;

    /** The visible presets in display order. They point into the manager's library and are
        refilled whenever the manager's visible list changes. */
    std::vector<Preset*> rows;

    /** Keyed by the preset's file: a rescan recreates every preset, and an edit must land on
        the preset read from the same file, or on none. */
    std::map<juce::String, PendingEdit> pendingEdits;

    /** The text a cell shows and whether it comes from a pending edit. */
    std::pair<juce::String, bool> cellText (int row, int column) const;

    /** Rows refilled from the manager's visible list, the manager's selection shown. */
    void refillRows();

    juce::TableListBox& getTableListBox() noexcept { return table; }
    EditableTextComponent& getCellEditor() noexcept { return cellEditor; }
    juce::Label& getClashWarning() noexcept { return clashWarning; }

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void cellClicked (int row, int column, const juce::MouseEvent&) override;
    void cellDoubleClicked (int row, int column, const juce::MouseEvent&) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void resized() override;

private:
    void timerCallback() override;

    PresetManager& manager;
    std::optional<size_t> rowToLoad;
    juce::TableListBox table { {}, this };
    juce::Font cellFont { 14.0f };
    EditableTextComponent cellEditor;
    juce::Label clashWarning { {}, "Another preset already has this name" };
    juce::ValueTree selection;
    juce::ValueTree library;
    bool followingManager = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsMetadataTable)
};
} // namespace kestrune
