#pragma once

#include "presets/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestrune
{
/** A heading of the filter tree ("Types", "Authors"); it cannot be selected. */
class FilterTreeHeading : public juce::TreeViewItem
{
public:
    explicit FilterTreeHeading (const juce::String& headingText);

    bool mightContainSubItems() override { return true; }
    int getItemWidth() const override { return -1; }
    int getItemHeight() const override { return 13; }
    bool canBeSelected() const override { return false; }
    void paintItem (juce::Graphics&, int width, int height) override;

    const juce::String text;
};

/** One type or author of the library; selecting it reports its key. */
class FilterTreeItem : public juce::TreeViewItem
{
public:
    explicit FilterTreeItem (const juce::String& key);

    bool mightContainSubItems() override { return false; }
    int getItemWidth() const override { return -1; }
    int getItemHeight() const override { return 13; }
    bool canBeSelected() const override { return true; }
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemSelectionChanged (bool isNowSelected) override;
    juce::String getUniqueName() const override { return keyText; }

    const juce::String keyText;
    const juce::String displayText; // « None » for an empty key
    std::function<void (bool, const juce::String&)> onSelectionChanged = [] (bool, const juce::String&) {};
};

/** The browser's left column: every type and author of the library, any number selectable.
    It holds no filter itself; it reports each entry's selection change. */
class FilterTree : public juce::Component
{
public:
    explicit FilterTree (PresetManager&);
    ~FilterTree() override;

    /** Rebuilds the entries from the library's types and authors, none selected. */
    void reload();

    /** Shows the filter's types and authors selected (and the others not) without reporting
        them: the filter is in force already. */
    void showSelected (const PresetFilter&);

    void resized() override;

    std::function<void (bool, const juce::String&)> onTypeFilterChanged = [] (bool, const juce::String&) {};
    std::function<void (bool, const juce::String&)> onAuthorFilterChanged = [] (bool, const juce::String&) {};

    juce::TreeView& getTreeView() noexcept { return treeView; }

private:
    juce::TreeView treeView;
    std::unique_ptr<FilterTreeHeading> root;
    bool reporting = true;
    PresetManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterTree)
};
} // namespace kestrune
