#pragma once

#include "FilterTree.h"
#include "PresetsHelpPanel.h"
#include "PresetsMetadataTable.h"

namespace kestrune
{
/** The preset browser over the main window: the filter tree at the left, the metadata table
    at the right and a top bar with "save changes", the title, autoload, help and close. It
    turns the tree's reports into the manager's filter and writes the table's pending edits. */
class PresetsPanel : public juce::Component,
                     public juce::KeyListener,
                     public juce::ComponentListener
{
public:
    explicit PresetsPanel (PresetManager&);
    ~PresetsPanel() override;

    /** Shows the panel (tree rebuilt, rows refilled) with a fade, or hides it and its help. */
    void togglePanel();

    /** Writes every pending edit to its preset's file, then shows the whole library. Edits
        whose file cannot be written stay pending and the warning says so. */
    void saveChanges();

    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void mouseUp (const juce::MouseEvent&) override;
    void componentVisibilityChanged (juce::Component&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    FilterTree& getFilterTree() noexcept { return filterTree; }
    PresetsMetadataTable& getTable() noexcept { return table; }
    PresetsHelpPanel& getHelpPanel() noexcept { return helpPanel; }

    static constexpr int barHeight = 18;
    static constexpr int fadeMilliseconds = 120;

private:
    void refreshFilter();
    void showRows();

    juce::TextButton saveChangesButton { "save changes" };
    juce::Label unsavedWarning { {}, "<<< Unsaved changes will be lost" };
    juce::Label title { {}, "Bulk Edit Preset Info" };
    juce::ToggleButton autoloadSwitch { "autoload selected" };
    juce::TextButton helpButton { "?" };
    juce::TextButton closeButton { "X" };
    FilterTree filterTree;
    PresetsMetadataTable table;
    PresetFilter panelFilter;
    std::vector<Preset*> lastVisible;
    PresetsHelpPanel helpPanel;
    PresetManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsPanel)
};
} // namespace kestrune
