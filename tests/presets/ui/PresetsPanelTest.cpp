// The presets panel: opening, the filter from the tree, saving table edits, Escape and help.
#include "BrowserTestSupport.h"

#include "presets/ui/PresetsPanel.h"
#include "presets/ui/ProgramPanel.h"

#include <gtest/gtest.h>

using namespace kestrune;
using Table = PresetsMetadataTable;
using Names = std::vector<juce::String>;

namespace
{
// Holds a PresetsPanel on the session's manager and opens it on construction; the helpers read the
// table's rows, find filter-tree entries, type into cells and find the warning label, all through
// the same panel member.
struct OpenPresetsPanel
{
    explicit OpenPresetsPanel (BrowserSession& browser) : panel (browser.manager())
    {
        panel.setBounds (0, 0, 804, 300);
        // Hiding first gives togglePanel a known starting state; every test then expects the panel
        // visible.
        panel.setVisible (false);
        panel.togglePanel();
    }

    // Reads the name column row by row, so a comparison checks both which presets pass the filter
    // and the order the table shows them in.
    Names rowNames()
    {
        Names names;
        for (int row = 0; row < panel.getTable().getNumRows(); ++row)
            names.push_back (panel.getTable().cellText (row, Table::nameColumn).first);
        return names;
    }

    // Searches each heading under the tree's root for the given text, then its items for the key;
    // the empty key is the « None » entry, which stands for an empty type or author. It throws
    // instead of returning, so a missing entry fails the test and EXPECT_NO_THROW can check that
    // an entry exists.
    FilterTreeItem& entry (const juce::String& heading, const juce::String& key)
    {
        auto* root = panel.getFilterTree().getTreeView().getRootItem();
        for (int i = 0; i < root->getNumSubItems(); ++i)
            if (auto* group = dynamic_cast<FilterTreeHeading*> (root->getSubItem (i)); group->text == heading)
                for (int j = 0; j < group->getNumSubItems(); ++j)
                    if (auto* item = dynamic_cast<FilterTreeItem*> (group->getSubItem (j)); item->keyText == key)
                        return *item;
        throw std::runtime_error ("no entry " + key.toStdString());
    }

    // Builds a mouse event with a click count of two on the panel and hands it to
    // cellDoubleClicked, which opens the table's cell editor; typing into that editor leaves a
    // pending edit, which the tests read back through cellText as a text and a flag.
    void edit (int row, int column, const juce::String& text)
    {
        const juce::MouseEvent none { juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &panel, &panel, juce::Time(), {}, juce::Time(), 2, false };
        panel.getTable().cellDoubleClicked (row, column, none);
        typeInto (panel.getTable().getCellEditor(), text);
    }

    juce::Label& warning()
    {
        // The warning is found by its "<<<" prefix and dereferenced, so that label must exist with
        // such text even while hidden, which is how the save test can check it before any edit.
        return *findInside<juce::Label> (panel, [] (juce::Label& l) { return l.getText().startsWith ("<<<"); });
    }

    // Returns whether the panel used the key, which the Escape test checks along with what the key
    // closed.
    bool pressEscape() { return panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), &panel); }

    PresetsPanel panel;
};

// The files are written in this order with an index prefix, so "Pad 10" is "01 Pad 10.xml", "Bass"
// is "02 Bass.xml", "pad 2" is "03 pad 2.xml" and "Lead" is "04 Lead.xml"; "Untyped" has an empty
// type and author.
const std::initializer_list<PresetFileContent> library {
    namedPreset ("Pad 10", "Pad", "Ben"), namedPreset ("Bass", "Bass", "Anna"), namedPreset ("pad 2", "Pad", "Ben"),
    namedPreset ("Lead", "Lead", "Cleo"), namedPreset ("Untyped", "", "")
};
} // namespace

TEST (PresetsPanel, OpensWithTheWholeLibraryAndNothingSelectedInTheTree)
{
    BrowserSession browser (library);
    OpenPresetsPanel open (browser);

    EXPECT_TRUE (open.panel.isVisible());
    EXPECT_EQ (open.rowNames(), (Names { "Pad 10", "Bass", "pad 2", "Lead", "Untyped" }));
    EXPECT_EQ (open.panel.getFilterTree().getTreeView().getNumSelectedItems(), 0);
    EXPECT_EQ (open.entry ("Types", "").displayText, juce::String (juce::CharPointer_UTF8 ("\xc2\xab None \xc2\xbb")));
    EXPECT_EQ (open.entry ("Authors", "").displayText, juce::String (juce::CharPointer_UTF8 ("\xc2\xab None \xc2\xbb")));
}

TEST (PresetsPanel, TreeSelectionsFilterByTheUnionAndDeselectingShowsAllAgain)
{
    BrowserSession browser (library);
    OpenPresetsPanel open (browser);

    open.entry ("Types", "Pad").setSelected (true, false);
    // Once filtered, "pad 2" comes before "Pad 10": the rows are sorted by name, ignoring case and
    // comparing the numbers by value, while the unfiltered table keeps file order.
    EXPECT_EQ (open.rowNames(), (Names { "pad 2", "Pad 10" }));

    // Selections add up across headings: Anna's "Bass" joins the Pad rows rather than narrowing
    // them to none.
    open.entry ("Authors", "Anna").setSelected (true, false);
    EXPECT_EQ (open.rowNames(), (Names { "Bass", "pad 2", "Pad 10" }));

    open.entry ("Types", "").setSelected (true, false);
    EXPECT_EQ (open.rowNames(), (Names { "Bass", "pad 2", "Pad 10", "Untyped" })) << "« None » stands for the empty type";

    // Clearing the last selection shows every preset again, as at opening.
    for (const auto& [heading, key] : { std::pair ("Types", "Pad"), std::pair ("Authors", "Anna"), std::pair ("Types", "") })
        open.entry (heading, key).setSelected (false, false);

    EXPECT_EQ (open.rowNames(), (Names { "Pad 10", "Bass", "pad 2", "Lead", "Untyped" })) << "file order again";
}

TEST (PresetsPanel, SaveChangesWritesTheEditedFilesAndShowsTheWholeLibrary)
{
    BrowserSession browser (library);
    OpenPresetsPanel open (browser);
    auto& saveChanges = buttonWithText (open.panel, "save changes");
    // Read before any edit, to prove afterwards that a file with no pending edit is not rewritten.
    const auto untouched = fileText (browser.file ("04 Lead.xml"));

    EXPECT_FALSE (saveChanges.isEnabled());
    EXPECT_FALSE (open.warning().isVisible());

    open.entry ("Types", "Pad").setSelected (true, false);
    // With the Pad filter row 0 is "pad 2" from file 03 and row 1 is "Pad 10" from file 01, which
    // is why the checks below read those two files.
    open.edit (0, Table::nameColumn, "Pad 3");
    open.edit (1, Table::authorColumn, "Dora");

    EXPECT_TRUE (saveChanges.isEnabled());
    EXPECT_TRUE (open.warning().isVisible());
    EXPECT_EQ (open.warning().getText(), "<<< Unsaved changes will be lost");

    click (saveChanges);

    EXPECT_EQ (nameOnDisk (browser.file ("03 pad 2.xml")), "Pad 3");
    EXPECT_EQ (juce::parseXML (browser.file ("01 Pad 10.xml"))->getChildByName ("PROGRAM")->getStringAttribute ("AUTHOR"), "Dora");
    EXPECT_EQ (fileText (browser.file ("04 Lead.xml")), untouched);
    EXPECT_FALSE (saveChanges.isEnabled());
    EXPECT_FALSE (open.warning().isVisible());
    // Saving drops the filter and reloads the library, so the renamed preset shows in file order
    // and the tree lists the new author Dora with nothing selected.
    EXPECT_FALSE (browser.manager().filter.has_value());
    EXPECT_EQ (open.rowNames(), (Names { "Pad 10", "Bass", "Pad 3", "Lead", "Untyped" }));
    EXPECT_NO_THROW (open.entry ("Authors", "Dora"));
    EXPECT_EQ (open.panel.getFilterTree().getTreeView().getNumSelectedItems(), 0);
}

TEST (PresetsPanel, AnEditPendingWhileTheProgramPanelSavesLandsOnItsOwnFile)
{
    BrowserSession browser (library);
    OpenPresetsPanel open (browser);
    ProgramPanel programPanel (browser.manager());

    // Unfiltered, row 2 is "pad 2" from file 03; once "00 Aaa" is saved, row 2 holds "Bass", so
    // the pending edit must follow its preset to row 3 rather than stay on row 2.
    open.edit (2, Table::typeColumn, "Strings"); // "pad 2"
    open.panel.togglePanel();

    // A new file sorted first: every preset moves one row down in the new scan.
    programPanel.setVisible (true);
    typeInto (property (programPanel, "Name"), "00 Aaa");
    click (buttonWithText (programPanel, "save new"));
    ASSERT_TRUE (browser.file ("00 Aaa.xml").existsAsFile());

    open.panel.togglePanel();
    EXPECT_EQ (open.panel.getTable().cellText (3, Table::typeColumn), std::make_pair (juce::String ("Strings"), true));
    click (buttonWithText (open.panel, "save changes"));

    const auto typeOnDisk = [&] (const juce::String& fileName)
    { return juce::parseXML (browser.file (fileName))->getChildByName ("PROGRAM")->getStringAttribute ("TYPE"); };
    EXPECT_EQ (typeOnDisk ("03 pad 2.xml"), "Strings");
    // Bass, which took the edited row's old place, keeps its own type, and the new file gets none.
    EXPECT_EQ (typeOnDisk ("02 Bass.xml"), "Bass");
    EXPECT_EQ (typeOnDisk ("00 Aaa.xml"), "");
}

TEST (PresetsPanel, EditsThatCannotBeWrittenStayPendingAndSaySo)
{
    BrowserSession browser (library);
    OpenPresetsPanel open (browser);
    const auto before = fileText (browser.file ("02 Bass.xml"));

    open.edit (1, Table::nameColumn, "Sub Bass");
    {
        // The folder is unwritable only within this block; the retry below, outside it, succeeds.
        const UnwritableFolder locked (browser.folder.user());
        click (buttonWithText (open.panel, "save changes"));
    }

    EXPECT_EQ (fileText (browser.file ("02 Bass.xml")), before);
    EXPECT_TRUE (buttonWithText (open.panel, "save changes").isEnabled());
    EXPECT_TRUE (open.warning().isVisible());
    EXPECT_EQ (open.warning().getText(), "<<< Some changes could not be written");
    // The failed edit stays in the table as pending, shown by the true in the pair, so nothing
    // typed is lost.
    EXPECT_EQ (open.panel.getTable().cellText (1, Table::nameColumn), std::make_pair (juce::String ("Sub Bass"), true));

    click (buttonWithText (open.panel, "save changes"));
    EXPECT_EQ (nameOnDisk (browser.file ("02 Bass.xml")), "Sub Bass");
}

TEST (PresetsPanel, AnEditWhosePresetFileIsGoneIsDroppedWithANotice)
{
    BrowserSession browser (library);
    OpenPresetsPanel open (browser);

    open.edit (3, Table::notesColumn, "bright");
    browser.file ("04 Lead.xml").deleteFile();
    // After the rescan "Untyped" moves up to row 3, where the note was typed.
    browser.manager().rescan(); // another editor's save, say

    EXPECT_EQ (open.rowNames(), (Names { "Pad 10", "Bass", "pad 2", "Untyped" }));
    EXPECT_FALSE (open.panel.getTable().cellText (3, Table::notesColumn).second) << "no edit shows on the preset now in its row";

    click (buttonWithText (open.panel, "save changes"));
    EXPECT_FALSE (browser.file ("04 Lead.xml").exists()) << "a deleted preset is not written back";
    // Save drops the edit whose file is gone rather than keeping it pending, yet still reports
    // that something was not written.
    EXPECT_TRUE (open.panel.getTable().pendingEdits.empty());
    EXPECT_TRUE (open.warning().isVisible());
    EXPECT_EQ (open.warning().getText(), "<<< Some changes could not be written");
}

TEST (PresetsPanel, EscapeClosesTheHelpFirstAndTheHelpDimsTheTitle)
{
    BrowserSession browser (library);
    OpenPresetsPanel open (browser);
    auto& help = open.panel.getHelpPanel();
    auto& title = *findInside<juce::Label> (open.panel, [] (juce::Label& l) { return l.getText() == "Bulk Edit Preset Info"; });

    click (buttonWithText (open.panel, "?"));
    EXPECT_TRUE (help.isVisible());
    // Opening the help dims the title to an alpha of 26/255; closing it restores full opacity.
    EXPECT_NEAR (title.getAlpha(), 26.0f / 255.0f, 1.0e-3f);

    // Escape with Shift is not used and leaves the help open; plain Escape closes the help first
    // and only a second press hides the panel.
    EXPECT_FALSE (open.panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), &open.panel));
    EXPECT_TRUE (help.isVisible());

    EXPECT_TRUE (open.pressEscape());
    EXPECT_FALSE (help.isVisible());
    EXPECT_TRUE (open.panel.isVisible());
    EXPECT_FLOAT_EQ (title.getAlpha(), 1.0f);

    EXPECT_TRUE (open.pressEscape());
    EXPECT_FALSE (open.panel.isVisible());
}
