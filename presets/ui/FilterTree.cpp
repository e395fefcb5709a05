/*
 * Builds a two-level tree under a hidden root: a "Types" heading and an "Authors" heading, each
 * holding one selectable entry per key of the manager's type and author sets. A selection change
 * on an entry goes through the entry's callback to the FilterTree's onTypeFilterChanged or
 * onAuthorFilterChanged, but only while reporting is on. reload rebuilds the entries with nothing
 * selected, and showSelected marks a filter's keys with reporting turned off, so showing a filter
 * already in force sends nothing back.
 */
#include "FilterTree.h"

#include "PresetsPalette.h"

namespace kestrune
{
namespace
{
// Draws one line of text, inset 4 px from the left and cut short with an ellipsis when it is too
// wide.
void paintEntryText (juce::Graphics& g, const juce::String& text, juce::Colour colour, int width, int height)
{
    g.setColour (colour);
    g.setFont (12.0f);
    g.drawText (text, 4, 0, width - 4, height, juce::Justification::centredLeft, true);
}

// An item not yet added to a view has no owner, so its colours come from the default look and
// feel.
juce::Colour treeColour (const juce::TreeViewItem& item, int colourId)
{
    if (auto* owner = item.getOwnerView())
        return owner->findColour (colourId);

    return juce::LookAndFeel::getDefaultLookAndFeel().findColour (colourId);
}
} // namespace

FilterTreeHeading::FilterTreeHeading (const juce::String& headingText) : text (headingText)
{
    setLinesDrawnForSubItems (true);
}

void FilterTreeHeading::paintItem (juce::Graphics& g, int width, int height)
{
    g.fillAll (treeColour (*this, filterHeadingBackgroundColourId));
    paintEntryText (g, text, treeColour (*this, filterHeadingTextColourId), width, height);
}

// The key is kept unchanged for reporting and as the unique name; only an empty key gets a
// different display text.
FilterTreeItem::FilterTreeItem (const juce::String& key)
    : keyText (key), displayText (key.isEmpty() ? juce::String (juce::CharPointer_UTF8 ("\xc2\xab")) + " None " + juce::String (juce::CharPointer_UTF8 ("\xc2\xbb")) : key)
{
}

void FilterTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    if (isSelected())
        g.fillAll (treeColour (*this, selectedRowColourId));

    paintEntryText (g, displayText, treeColour (*this, filterItemTextColourId), width, height);
}

// The callback set in reload decides whether this change is reported.
void FilterTreeItem::itemSelectionChanged (bool isNowSelected)
{
    onSelectionChanged (isNowSelected, keyText);
}

// The root heading has empty text and is never shown; its children are the two headings.
FilterTree::FilterTree (PresetManager& presetManager)
    : root (std::make_unique<FilterTreeHeading> (juce::String())), manager (presetManager)
{
    treeView.setMultiSelectEnabled (true);
    treeView.setDefaultOpenness (true);
    treeView.setIndentSize (10);
    treeView.setRootItemVisible (false);
    treeView.setRootItem (root.get());
    addAndMakeVisible (treeView);
}

// The view does not own the root, and root is destroyed before treeView, so the view must let go
// of it first.
FilterTree::~FilterTree()
{
    treeView.setRootItem (nullptr);
}

void FilterTree::reload()
{
    // Entries go without reporting: their selection dies with them.
    for (int i = root->getNumSubItems(); --i >= 0;)
        for (int j = root->getSubItem (i)->getNumSubItems(); --j >= 0;)
            if (auto* item = dynamic_cast<FilterTreeItem*> (root->getSubItem (i)->getSubItem (j)))
                item->onSelectionChanged = [] (bool, const juce::String&) {};

    // This deletes every heading and entry; entries deselected here report nothing, because their
    // callbacks were emptied above.
    root->clearSubItems();

    // report is a pointer to the member, so each call uses whatever handler the FilterTree holds
    // at that moment, not a copy taken at reload.
    const auto addHeading = [this] (const juce::String& text, const std::set<juce::String>& keys,
                                    std::function<void (bool, const juce::String&)> FilterTree::*report)
    {
        auto* heading = new FilterTreeHeading (text);
        root->addSubItem (heading);

        for (const auto& key : keys)
        {
            auto* item = new FilterTreeItem (key);
            item->onSelectionChanged = [this, report] (bool selected, const juce::String& reported)
            {
                if (reporting)
                    (this->*report) (selected, reported);
            };
            heading->addSubItem (item);
        }
    };

    // The keys come from sets, so entries are sorted and have no duplicates.
    addHeading ("Types", manager.types, &FilterTree::onTypeFilterChanged);
    addHeading ("Authors", manager.authors, &FilterTree::onAuthorFilterChanged);
}

void FilterTree::showSelected (const PresetFilter& filter)
{
    // The setter turns reporting back on when this returns.
    const juce::ScopedValueSetter<bool> quiet (reporting, false);

    for (int i = 0; i < root->getNumSubItems(); ++i)
    {
        auto* heading = dynamic_cast<FilterTreeHeading*> (root->getSubItem (i));
        // Only the heading titled "Types" takes filter.types; any other heading takes
        // filter.authors.
        const auto& keys = heading != nullptr && heading->text == "Types" ? filter.types : filter.authors;

        for (int j = 0; j < root->getSubItem (i)->getNumSubItems(); ++j)
            if (auto* item = dynamic_cast<FilterTreeItem*> (root->getSubItem (i)->getSubItem (j)))
                item->setSelected (keys.count (item->keyText) > 0, false);
    }
}

void FilterTree::resized()
{
    treeView.setBounds (getLocalBounds());
}
} // namespace kestrune
