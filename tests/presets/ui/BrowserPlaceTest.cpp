// The browser keeps the user's place: the filter, the row of the current preset and where next
// and previous go on from, across closing and opening it and across closing the editor.
#include "EditorSession.h"
#include "editor/DesktopMouse.h"

#include <gtest/gtest.h>

using namespace kestrune;

namespace
{
// A headless window holds the editor from EditorSession, and every click goes through a desktop
// mouse at window coordinates, so hit testing and layout decide what a click reaches.
struct BrowsingSession : EditorSession
{
    BrowsingSession() { show(); }
    // The mouse is released before the members and the base's editor are destroyed.
    ~BrowsingSession() { mouse.reset(); }

    PresetsPanel& panel() { return toolbar().getPresetsPanel(); }

    void toggleBrowser()
    {
        // The toolbar's name button toggles the browser; pumping past the panel's fade time lets
        // its visibility settle before the test checks it.
        mouse->click (buttonWithText (toolbar(), nameShown()));
        pumpMessages (PresetsPanel::fadeMilliseconds + 50);
    }

    void reopenEditor()
    {
        // The mouse goes before the editor it clicks into, and the new editor is shown in the same
        // window, so anything found afterwards has outlived the old editor.
        mouse.reset();
        editor.reset();
        editor = folder.openEditor();
        show();
    }

    void show()
    {
        window.addAndMakeVisible (*editor);
        mouse = std::make_unique<DesktopMouse> (window);
    }

    // Walks two levels of the filter tree, headings under the root and then keyed items under the
    // matching heading, and throws when no entry matches.
    FilterTreeItem& entry (const juce::String& heading, const juce::String& key)
    {
        auto* root = panel().getFilterTree().getTreeView().getRootItem();
        for (int i = 0; i < root->getNumSubItems(); ++i)
            if (auto* group = dynamic_cast<FilterTreeHeading*> (root->getSubItem (i)); group->text == heading)
                for (int j = 0; j < group->getNumSubItems(); ++j)
                    if (auto* item = dynamic_cast<FilterTreeItem*> (group->getSubItem (j)); item->keyText == key)
                        return *item;
        throw std::runtime_error ("no entry " + key.toStdString());
    }

    void clickEntry (const juce::String& heading, const juce::String& key, juce::ModifierKeys mods)
    {
        auto& tree = panel().getFilterTree().getTreeView();
        // The item's area is relative to the tree view, so its centre is turned into window
        // coordinates for the mouse.
        const auto area = entry (heading, key).getItemPosition (true);
        mouse->click (window.getLocalPoint (&tree, area.getCentre()), mods);
    }

    void clickRow (int row)
    {
        auto& list = panel().getTable().getTableListBox();
        // x 40 falls in the name column; y is the header height plus row times rowHeight plus 8,
        // inside the row, with no scroll offset taken into account.
        mouse->click (window.getLocalPoint (&list, juce::Point<int> (40, list.getHeaderHeight() + row * PresetsMetadataTable::rowHeight + 8)));
        // The click selects only after a delay, so this waits for the manager's selected index; a
        // failed assertion here returns from clickRow only.
        ASSERT_TRUE (pumpUntil ([&] { return manager().selectedIndex == static_cast<size_t> (row); }));
    }

    void clickNext() { mouse->click (buttonWithText (toolbar(), juce::CharPointer_UTF8 ("\xc2\xbb"))); }

    // Names come from cellText, so they are what the table shows.
    std::vector<juce::String> rowNames()
    {
        std::vector<juce::String> names;
        auto& table = panel().getTable();
        for (int row = 0; row < table.getNumRows(); ++row)
            names.push_back (table.cellText (row, PresetsMetadataTable::nameColumn).first);
        return names;
    }

    HeadlessWindow window { 1165, 559 };
    std::unique_ptr<DesktopMouse> mouse;
};
} // namespace

TEST (BrowserPlace, FilterRowAndNextFollowTheCurrentPresetAcrossClosingAndOpening)
{
    BrowsingSession session;
    session.toggleBrowser();
    ASSERT_TRUE (session.panel().isVisible());
    session.clickEntry ("Types", "Arp", {});
    // Ctrl keeps the first entry selected, so the table shows the presets passing both the type
    // and the author entries.
    session.clickEntry ("Authors", "Idris Calloway", juce::ModifierKeys::ctrlModifier);

    const auto filtered = session.rowNames();
    // Next is clicked three times from row 1, reaching filtered[4], and the filter must leave out
    // some of the library.
    ASSERT_GE (filtered.size(), 6u);
    ASSERT_LT (filtered.size(), session.manager().presets.size());

    session.clickRow (1);
    // From row 1, next gives filtered[2]: it steps through the filtered rows, not the whole
    // library.
    session.clickNext();
    ASSERT_EQ (session.manager().currentPreset->name, filtered[2]);

    const auto expectThePlaceKept = [&] (size_t row)
    {
        EXPECT_TRUE (session.panel().isVisible());
        EXPECT_EQ (session.rowNames(), filtered) << "the filter is kept";
        EXPECT_TRUE (session.entry ("Types", "Arp").isSelected());
        EXPECT_TRUE (session.entry ("Authors", "Idris Calloway").isSelected());
        EXPECT_EQ (session.panel().getFilterTree().getTreeView().getNumSelectedItems(), 2);
        EXPECT_EQ (session.panel().getTable().getTableListBox().getSelectedRow(), static_cast<int> (row));
    };

    // Closing and opening again; the expected row is 2 although it was reached by next, not by a
    // click.
    session.toggleBrowser();
    session.toggleBrowser();
    expectThePlaceKept (2);
    session.clickNext();
    EXPECT_EQ (session.manager().currentPreset->name, filtered[3]) << "next goes on from the current preset";

    // The editor is destroyed and made again, so the filter, selection and place must be kept
    // outside it.
    session.reopenEditor();
    session.toggleBrowser();
    expectThePlaceKept (3);
    session.clickNext();
    EXPECT_EQ (session.manager().currentPreset->name, filtered[4]);
}
