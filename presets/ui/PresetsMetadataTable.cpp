/*
 * Shows the manager's visible presets as table rows and keeps them in step through two trees: a
 * change of the library's version property refills the rows, and a change of the selection's index
 * property selects that row. A row selected while autoload is on is loaded through a short timer,
 * which a click stretches to the double-click time so that a double click can cancel it. A double
 * click opens cellEditor over the cell, checks new names against the manager's name counts, and
 * stores an accepted text in pendingEdits under the preset's file path. cellText prefers a
 * non-empty pending text and paintCell draws it in the edited colour; onEdit tells the owner an
 * edit was made.
 */
#include "PresetsMetadataTable.h"

#include "PresetsPalette.h"

namespace kestrune
{
namespace
{
// Both lookups switch on the same column ids, so once presetField has accepted a column this one
// is non-null too.
juce::String PresetsMetadataTable::PendingEdit::*pendingField (int column)
{
    switch (column)
    {
        case PresetsMetadataTable::nameColumn:   return &PresetsMetadataTable::PendingEdit::name;
        case PresetsMetadataTable::typeColumn:   return &PresetsMetadataTable::PendingEdit::type;
        case PresetsMetadataTable::authorColumn: return &PresetsMetadataTable::PendingEdit::author;
        case PresetsMetadataTable::notesColumn:  return &PresetsMetadataTable::PendingEdit::notes;
        default:                                 return nullptr;
    }
}

juce::String Preset::*presetField (int column)
{
    switch (column)
    {
        case PresetsMetadataTable::nameColumn:   return &Preset::name;
        case PresetsMetadataTable::typeColumn:   return &Preset::type;
        case PresetsMetadataTable::authorColumn: return &Preset::author;
        // The notes column shows the preset's text field.
        case PresetsMetadataTable::notesColumn:  return &Preset::text;
        default:                                 return nullptr;
    }
}
} // namespace

//==============================================================================
PresetsMetadataTable::EditableTextComponent::EditableTextComponent()
{
    // Leaving the cell keeps what was typed, as pressing return does.
    setEditable (false, true, false);
}

void PresetsMetadataTable::EditableTextComponent::editorShown (juce::TextEditor* textEditor)
{
    textEditor->setColour (juce::TextEditor::backgroundColourId, findColour (juce::Slider::thumbColourId).darker (0.4f));
}

// The trimmed text is what gets validated and stored, so "  Pad " is kept as "Pad".
void PresetsMetadataTable::EditableTextComponent::textEditorReturnKeyPressed (juce::TextEditor& textEditor)
{
    const auto trimmed = textEditor.getText().trim();

    if (! validate (trimmed))
    {
        // A rejected text keeps the editor open; the timer later drops it.
        setWantsKeyboardFocus (true);
        startTimer (rejectedMilliseconds);
        return;
    }

    stopTimer();
    // Every accepted text counts as an edit, even one equal to the old text.
    setText (trimmed, juce::dontSendNotification);
    // The editor's untrimmed text is discarded, so the label keeps the trimmed text set just
    // above.
    hideEditor (true);

    if (onTextChange != nullptr)
        onTextChange();
}

void PresetsMetadataTable::EditableTextComponent::timerCallback()
{
    // Only the rejection timer, at 2100 ms, runs longer than 1900 ms; the editor is then closed
    // and hidden along with what was typed.
    if (getTimerInterval() > 1900)
    {
        hideEditor (true);
        setVisible (false);
    }

    stopTimer();
}

//==============================================================================
PresetsMetadataTable::PresetsMetadataTable (PresetManager& presetManager)
    : manager (presetManager), selection (presetManager.selection), library (presetManager.library)
{
    auto& header = table.getHeader();
    const auto addColumn = [&header] (const juce::String& title, int id, int width)
    {
        // Each column can be dragged between 16 and 400 px wide.
        header.addColumn (title, id, width, 16, 400);
    };

    addColumn ("name", nameColumn, 150);
    addColumn ("type", typeColumn, 50);
    addColumn ("author", authorColumn, 100);
    addColumn ("notes", notesColumn, 200);
    header.setStretchToFitActive (true);

    table.setRowHeight (rowHeight);
    // The header's titles are half its height: 24 keeps them at the window's smallest text.
    table.setHeaderHeight (24);
    table.setMultipleSelectionEnabled (false);
    addAndMakeVisible (table);

    // Both stay hidden until a double click opens an edit.
    addChildComponent (cellEditor);
    addChildComponent (clashWarning);
    cellEditor.onEditorHide = [this]
    {
        cellEditor.setVisible (false);
        clashWarning.setVisible (false);
    };

    selection.addListener (this);
    library.addListener (this);
}

PresetsMetadataTable::~PresetsMetadataTable()
{
    // The timer is stopped first so that a waiting load cannot fire into a manager this table no
    // longer listens to.
    stopTimer();
    library.removeListener (this);
    selection.removeListener (this);
}

std::pair<juce::String, bool> PresetsMetadataTable::cellText (int row, int column) const
{
    const auto presetMember = presetField (column);

    if (row < 0 || static_cast<size_t> (row) >= rows.size() || presetMember == nullptr)
        return { {}, false };

    const auto& preset = *rows[static_cast<size_t> (row)];
    const auto pending = pendingEdits.find (preset.filePath);

    // A pending edit with this column left empty falls through to the preset's own text: with only
    // the type edited, the name cell still shows the preset's name, unedited.
    if (pending != pendingEdits.end())
    {
        const auto& edited = pending->second.*pendingField (column);

        if (edited.isNotEmpty())
            return { edited, true };
    }

    return { preset.*presetMember, false };
}

void PresetsMetadataTable::refillRows()
{
    // A row waiting to load may be another preset in the new list.
    rowToLoad.reset();
    rows = manager.getVisiblePresets();
    table.updateContent();

    // While this is set, the row selection below is not taken for a user choice and loads nothing.
    const juce::ScopedValueSetter<bool> following (followingManager, true);

    // A selected index beyond the new list leaves no row selected.
    if (manager.selectedIndex.has_value() && *manager.selectedIndex < rows.size())
        table.selectRow (static_cast<int> (*manager.selectedIndex), true);
    else
        table.deselectAllRows();

    table.repaint();
}

int PresetsMetadataTable::getNumRows()
{
    return static_cast<int> (rows.size());
}

void PresetsMetadataTable::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    // Unselected even rows keep the table's own background; odd rows get a tint.
    if (selected)
        g.fillAll (findColour (selectedRowColourId));
    else if (row % 2 != 0)
        g.fillAll (findColour (oddRowColourId));
}

void PresetsMetadataTable::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    const auto [text, edited] = cellText (row, column);
    g.setColour (findColour (edited ? editedTextColourId : cellTextColourId));
    g.setFont (cellFont);
    g.drawText (text, 2, 0, width - 4, height, juce::Justification::centredLeft, true);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height)), 0.2f);
}

void PresetsMetadataTable::selectedRowsChanged (int lastRowSelected)
{
    // Selections made while the rows follow the manager, or with autoload off, load nothing.
    if (! autoload || followingManager)
        return;

    if (lastRowSelected < 0)
    {
        rowToLoad.reset();
        manager.clearSelection();
        return;
    }

    const auto row = static_cast<size_t> (lastRowSelected);

    // The manager is selecting this row itself (the toolbar's arrows) and loads it: loading
    // here as well would replace the same state a second time.
    if (manager.selectedIndex == row)
        return;

    // At once, unless a click made the selection (see cellClicked), which comes right after.
    rowToLoad = row;
    // Example: a click on row 3 sets rowToLoad to 3 and starts a 1 ms timer; cellClicked then
    // stretches it to the double-click time, and a double click clears it before it fires.
    startTimer (1);
}

void PresetsMetadataTable::cellClicked (int row, int, const juce::MouseEvent&)
{
    // The first click of a double click that edits a cell must not load the row.
    if (rowToLoad == static_cast<size_t> (row))
        startTimer (juce::MouseEvent::getDoubleClickTimeout());
}

void PresetsMetadataTable::timerCallback()
{
    stopTimer();

    // Autoload and the manager's selection are checked again because either may have changed while
    // the timer waited.
    if (const auto row = std::exchange (rowToLoad, std::nullopt); row.has_value() && autoload && manager.selectedIndex != row)
        manager.selectPreset (*row);
}

void PresetsMetadataTable::cellDoubleClicked (int row, int column, const juce::MouseEvent&)
{
    // A load still waiting is cancelled: a double click edits and loads nothing.
    stopTimer();
    rowToLoad.reset();
    cellEditor.setText (cellText (row, column).first, juce::dontSendNotification);

    if (column == nameColumn)
        cellEditor.validate = [this] (const juce::String& text)
        {
            // A name is accepted only when the manager's name counts have no entry for it; the
            // warning shows for each rejected try.
            const auto accepted = manager.nameCounts.count (text) == 0;
            clashWarning.setVisible (! accepted);
            return accepted;
        };
    else
        cellEditor.validate = [] (const juce::String&) { return true; };

    // Rows may be refilled while the editor is open: the edit belongs to the preset's file.
    const auto key = row >= 0 && static_cast<size_t> (row) < rows.size() ? std::optional<juce::String> (rows[static_cast<size_t> (row)]->filePath) : std::nullopt;
    cellEditor.onTextChange = [this, key, column]
    {
        if (key.has_value())
            if (const auto field = pendingField (column))
                pendingEdits[*key].*field = cellEditor.getText();

        repaint();
        onEdit();
    };

    auto& header = table.getHeader();
    const auto columnBounds = header.getColumnPosition (header.getIndexOfColumnId (column, true));
    const auto x = table.getX() + columnBounds.getX() - table.getViewport()->getViewPositionX();
    const auto w = columnBounds.getWidth();
    // Example: row 2 with a 24 px header and nothing scrolled puts y at table.getY() + 24 + 32.
    const auto y = table.getY() + table.getHeaderHeight() + row * rowHeight - table.getViewport()->getViewPositionY();

    // A rejection timer left over from an earlier edit would otherwise close this one.
    cellEditor.stopTimer();
    cellEditor.setBounds (x - 2, y - 1, w + 4, rowHeight + 4);
    cellEditor.setVisible (true);
    cellEditor.toFront (false);
    cellEditor.showEditor();

    // The warning sits just right of the cell, twice the column's width.
    clashWarning.setBounds (x + w, y, 2 * w, rowHeight);
    clashWarning.setColour (juce::Label::backgroundColourId, findColour (warningBackgroundColourId));
    clashWarning.toFront (false);
}

void PresetsMetadataTable::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == library && property == PresetManager::versionProperty)
    {
        refillRows();
        return;
    }

    if (tree == selection && property == PresetManager::indexProperty)
    {
        const auto& index = selection.getProperty (property);

        // The selection is shown only for an int index below the row count; selectedRowsChanged
        // then runs for it like any other change of selection.
        if (index.isInt() && static_cast<int> (index) < table.getNumRows())
            table.selectRow (static_cast<int> (index), true);
    }
}

void PresetsMetadataTable::resized()
{
    table.setBounds (getLocalBounds());
}
} // namespace kestrune
