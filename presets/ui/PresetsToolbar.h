#pragma once

#include "PresetsPanel.h"
#include "ProgramPanel.h"
#include "editor/widgets/ClickLabel.h"
#include "editor/widgets/ClickUndo.h"

namespace kestrune
{
/** The main window's strip to the preset library: the program's name (opens the browser),
    previous and next, save (opens the program panel), undo and redo, the count of
    modifications (the undo steps since the program began) and a click back to the program as
    loaded, itself a step undo takes back. Owns both preset overlays and puts them into its
    parent. A 60 ms timer follows the undo history. */
class PresetsToolbar : public juce::Component,
                       public juce::Timer
{
public:
    PresetsToolbar (PresetManager&, juce::UndoManager*);
    ~PresetsToolbar() override;

    static constexpr int timerMilliseconds = 60;
    static constexpr float textHeight = 12.0f;

    void resized() override;
    void moved() override;
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;
    void parentSizeChanged() override;
    void timerCallback() override;

    /** Shows the name of a loaded preset, "failed!" without one. */
    void showPreset (const Preset*);

    /** Shows the program's name and state after undo or redo brought another one back. */
    void showProgram();

    ProgramPanel& getProgramPanel() noexcept { return programPanel; }
    PresetsPanel& getPresetsPanel() noexcept { return presetsPanel; }

private:
    void undoOneStep();
    void discardModifications();
    void updateUndoColour();
    void setNameText (const juce::String&);

    juce::TextButton nameButton;
    juce::TextButton nextButton { juce::CharPointer_UTF8 ("\xc2\xbb") };
    juce::TextButton previousButton { juce::CharPointer_UTF8 ("\xc2\xab") };
    juce::TextButton saveButton { "save" };
    ClickUndo undoButton;
    ClickUndo redoButton;
    bool canUndo = false;
    int modificationCount = 0;
    juce::Label modificationLabel;
    ClickLabel compareLabel { "compare", "original" };
    juce::UndoManager* undoManager;
    ProgramPanel programPanel;
    PresetsPanel presetsPanel;
    PresetManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsToolbar)
};
} // namespace kestrune
