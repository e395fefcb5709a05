// The metadata table: cell edits and their check, autoload, and rows that follow the manager.
#include "BrowserTestSupport.h"
#include "editor/MouseSimulator.h"

#include "presets/ui/PresetsMetadataTable.h"
#include "presets/ui/PresetsPalette.h"

#include <gtest/gtest.h>

using namespace kestrune;
using Table = PresetsMetadataTable;

namespace
{
// A table bound straight to the manager without an editor, with a mouse over it; edits counts
// onEdit calls.
struct OpenTable
{
    explicit OpenTable (BrowserSession& browser) : table (browser.manager()), mouse (table)
    {
        // A size gives the rows area to click, and the rows are filled before the tests read rows
        // or cellText.
        table.setSize (500, 200);
        table.refillRows();
        table.onEdit = [this] { ++edits; };
    }

    /** Clicks the middle of a row's name cell. */
    void clickRow (int row)
    {
        auto& list = table.getTableListBox();
        // For row 1 the click lands at the header height plus one and a half row heights, the
        // middle of the row.
        mouse.click ({ 40, list.getHeaderHeight() + row * Table::rowHeight + Table::rowHeight / 2 });
    }

    void edit (int row, int column, const juce::String& text)
    {
        doubleClick (row, column);
        typeInto (table.getCellEditor(), text);
    }

    void doubleClick (int row, int column)
    {
        // A made-up event with a click count of 2 is passed straight to cellDoubleClicked, so
        // opening the cell editor waits for no double-click timeout.
        const juce::MouseEvent none { juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &table, &table, juce::Time(), {}, juce::Time(), 2, false };
        table.cellDoubleClicked (row, column, none);
    }

    Table table;
    MouseSimulator mouse;
    int edits = 0;
};
} // namespace

TEST (PresetsMetadataTable, ARejectedNameStaysInTheEditorThenGoesWithoutAChange)
{
    BrowserSession browser { namedPreset ("Glass", "Pad"), namedPreset ("Drone", "FX") };
    OpenTable open (browser);

    // Giving row 0 the other preset's name is a clash.
    open.edit (0, Table::nameColumn, "Drone");

    EXPECT_TRUE (open.table.getClashWarning().isVisible());
    EXPECT_EQ (open.table.getClashWarning().getText(), "Another preset already has this name");
    EXPECT_GT (open.table.getClashWarning().getX(), open.table.getCellEditor().getX()) << "to the right of the cell";
    EXPECT_TRUE (open.table.getCellEditor().isBeingEdited());
    EXPECT_EQ (open.edits, 0);

    // Up to 600 ms before the rejected time has run out, the editor must still be open.
    pumpMessages (Table::EditableTextComponent::rejectedMilliseconds - 600);
    EXPECT_TRUE (open.table.getCellEditor().isBeingEdited()) << "the rejected name stays a while";

    // Then up to three more seconds for it to close, as a loaded machine may hold the timer back.
    EXPECT_TRUE (pumpUntil ([&] { return ! open.table.getCellEditor().isBeingEdited(); }, 3000));
    EXPECT_FALSE (open.table.getClashWarning().isVisible());
    EXPECT_EQ (open.edits, 0);
    EXPECT_TRUE (open.table.pendingEdits.empty());
    EXPECT_EQ (open.table.cellText (0, Table::nameColumn).first, "Glass");

    // The same text is accepted in the type column: only names are checked for clashes.
    open.edit (0, Table::typeColumn, "Drone");
    EXPECT_EQ (open.table.cellText (0, Table::typeColumn), std::make_pair (juce::String ("Drone"), true)) << "a name is free in another column";
}

TEST (PresetsMetadataTable, AcceptedEditsArePendingAndAnEmptiedCellCancelsOne)
{
    BrowserSession browser { namedPreset ("Glass", "Pad", "Anna") };
    OpenTable open (browser);

    // Retyping the author it already has still counts as an edit and marks the cell as edited.
    open.edit (0, Table::authorColumn, "Anna");
    EXPECT_EQ (open.edits, 1) << "an unchanged text is still an edit";
    EXPECT_TRUE (open.table.cellText (0, Table::authorColumn).second);

    // Surrounding spaces are trimmed: "  Lead  " becomes "Lead", marked edited.
    open.edit (0, Table::nameColumn, "  Lead  ");
    EXPECT_EQ (open.table.cellText (0, Table::nameColumn), std::make_pair (juce::String ("Lead"), true));

    // An emptied name cancels its pending edit, showing the file's "Glass" unmarked, yet it still
    // counts: three edits in all.
    open.edit (0, Table::nameColumn, "");
    EXPECT_EQ (open.table.cellText (0, Table::nameColumn), std::make_pair (juce::String ("Glass"), false));
    EXPECT_EQ (open.edits, 3);
    // BrowserSession named the file from its position and name.
    EXPECT_EQ (nameOnDisk (browser.file ("01 Glass.xml")), "Glass") << "nothing is written before save changes";
}

TEST (PresetsMetadataTable, AutoloadDecidesWhetherAClickLoads)
{
    BrowserSession browser { namedPreset ("Glass"), namedPreset ("Drone"), namedPreset ("Bell") };
    OpenTable open (browser);
    auto& manager = browser.manager();

    // With autoload off a click only selects; waiting past the double-click timeout shows that
    // nothing loads.
    open.table.autoload = false;
    open.clickRow (1);
    pumpMessages (juce::MouseEvent::getDoubleClickTimeout() + 100);
    EXPECT_EQ (manager.currentPreset, nullptr);

    open.table.autoload = true;

    // The order 2, 0, 1 makes each click move the selection, forwards and backwards.
    for (const int row : { 2, 0, 1 })
    {
        open.clickRow (row);
        // Once the time for a double click has passed.
        ASSERT_TRUE (pumpUntil ([&] { return manager.selectedIndex == static_cast<size_t> (row); }));
        ASSERT_NE (manager.currentPreset, nullptr);
        EXPECT_EQ (manager.currentPreset->name, open.table.rows[static_cast<size_t> (row)]->name);
        EXPECT_EQ (manager.selectedIndex, static_cast<size_t> (row));
    }
}

TEST (PresetsMetadataTable, NextAndPreviousMoveTheSelectedRow)
{
    BrowserSession browser { namedPreset ("Glass"), namedPreset ("Drone"), namedPreset ("Bell") };
    OpenTable open (browser);
    auto& manager = browser.manager();
    int loads = 0;
    manager.onPresetChange = [&] (const Preset*) { ++loads; };

    // With three presets and none selected: next gives 0, next 1, previous 0, previous wraps to 2,
    // next wraps to 0.
    const std::pair<void (PresetManager::*)(), int> steps[] = {
        { &PresetManager::selectNext, 0 }, { &PresetManager::selectNext, 1 }, { &PresetManager::selectPrevious, 0 },
        { &PresetManager::selectPrevious, 2 }, { &PresetManager::selectNext, 0 },
    };

    for (const auto& [step, expectedRow] : steps)
    {
        (manager.*step)();
        EXPECT_EQ (open.table.getTableListBox().getSelectedRow(), expectedRow);
        EXPECT_EQ (manager.currentPreset, open.table.rows[static_cast<size_t> (expectedRow)]);
    }

    // Five steps, five loads: following the manager's selection must not load again.
    EXPECT_EQ (loads, 5) << "the row that follows the manager does not load the preset a second time";
}

TEST (PresetsMetadataTable, RowsAndPendingEditsOutliveARescanByFile)
{
    BrowserSession browser { namedPreset ("Glass", "Pad"), namedPreset ("Drone", "FX") };
    OpenTable open (browser);
    // Both tables share one manager.
    OpenTable other (browser); // a second editor on the same instance

    // A pending type edit on Drone, row 1.
    open.edit (1, Table::typeColumn, "Texture");
    // A file that sorts first, so after the rescan Glass is row 1 and the edited Drone row 2.
    browser.folder.writeUser ("00 First.xml", namedPreset ("First", "Keys"));
    // The other table's selection shows whether a rescan clears it.
    other.table.getTableListBox().selectRow (0);
    browser.manager().rescan();

    for (auto* table : { &open.table, &other.table })
    {
        ASSERT_EQ (table->rows.size(), 3u);
        EXPECT_EQ (table->rows[0], browser.manager().presets[0].get()) << "rows are the new scan's presets";
        EXPECT_EQ (table->getTableListBox().getNumSelectedRows(), 0);
    }

    EXPECT_EQ (open.table.cellText (2, Table::typeColumn), std::make_pair (juce::String ("Texture"), true)) << "the edit follows its file";
    // Glass moved to row 1 and carries no pending edit.
    EXPECT_EQ (open.table.cellText (1, Table::typeColumn), std::make_pair (juce::String ("Pad"), false));
}

TEST (PresetsMetadataTable, PendingEditsAreDrawnInTheirOwnColour)
{
    BrowserSession browser { namedPreset ("Glass", "Pad") };
    OpenTable open (browser);
    juce::LookAndFeel_V4 look;
    look.setColour (juce::ListBox::textColourId, juce::Colours::white);
    look.setColour (juce::ResizableWindow::backgroundColourId, juce::Colours::black);
    // The palette is derived from a look with white text on black, and the expected colours are
    // read back from that look.
    updatePresetsPalette (look);
    open.table.setLookAndFeel (&look);

    open.edit (0, Table::typeColumn, "Lead");
    // The top 60 pixels take in the header and the first row, where one cell is edited and the
    // others are not.
    const auto picture = open.table.createComponentSnapshot ({ 0, 0, 500, 60 });
    const auto edited = look.findColour (editedTextColourId);
    const auto plain = look.findColour (cellTextColourId);
    int editedPixels = 0, plainPixels = 0;

    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const auto pixel = picture.getPixelAt (x, y);
            // Only exact colour matches count, so more than five of each shows both kinds of text
            // were drawn.
            editedPixels += pixel == edited ? 1 : 0;
            plainPixels += pixel == plain ? 1 : 0;
        }

    // The look is detached here because it is destroyed before the table at the end of the scope.
    open.table.setLookAndFeel (nullptr);
    EXPECT_GT (editedPixels, 5);
    EXPECT_GT (plainPixels, 5);
}
