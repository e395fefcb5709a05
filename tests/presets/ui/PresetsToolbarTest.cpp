// The presets toolbar in an open editor: names, arrows, the modification count, the discard,
// the overlays in the window and the manager's handlers when editors come and go.
#include "BrowserTestSupport.h"
#include "editor/EditorTestSupport.h"
#include "editor/MouseSimulator.h"

#include "presets/ui/PresetsToolbar.h"

#include <gtest/gtest.h>

using namespace kestrune;

namespace
{

PresetsToolbar& toolbarOf (juce::Component& editor)
{
    if (auto* found = findInside<PresetsToolbar> (editor, [] (PresetsToolbar&) { return true; }))
        return *found;
    throw std::runtime_error ("no presets toolbar");
}

juce::String nameShown (juce::Component& editor)
{
    return findInside<juce::TextButton> (toolbarOf (editor), [] (juce::TextButton& b) { return b.getX() == 1; })->getButtonText();
}

juce::Label& labelOf (juce::Component& editor, const juce::String& textStart)
{
    return *findInside<juce::Label> (toolbarOf (editor), [&] (juce::Label& l) { return l.getText().startsWith (textStart); });
}

struct EditorSession
{
    EditorSession() { editor = folder.openEditor(); }

    PresetManager& manager() { return folder.processor.presetManager; }

    void turnKnob (const char* id, float normalised)
    {
        folder.processor.parameterTree.getParameter (id)->setValueNotifyingHost (normalised);
        // The tree takes the value, with an undo step, on its timer or when its state is copied.
        static_cast<void> (folder.processor.parameterTree.copyState());
    }

    EditorTestFolder folder;
    std::unique_ptr<PlainSynthAudioProcessorEditor> editor;
};
} // namespace

TEST (PresetsToolbar, ArrowsLoadPresetsAndShowTheirNames)
{
    EditorSession session;
    auto& editor = *session.editor;
    auto& manager = session.manager();
    ASSERT_GT (manager.presets.size(), 2u);

    click (buttonWithText (editor, juce::CharPointer_UTF8 ("\xc2\xbb")));
    EXPECT_EQ (nameShown (editor), manager.presets[0]->name);

    click (buttonWithText (editor, juce::CharPointer_UTF8 ("\xc2\xab")));
    EXPECT_EQ (nameShown (editor), manager.presets.back()->name);

    manager.onPresetChange (nullptr);
    EXPECT_EQ (nameShown (editor), "failed!");
}

TEST (PresetsToolbar, CountsModificationsAndTheDiscardLeavesNothingToRedo)
{
    EditorSession session;
    auto& editor = *session.editor;
    auto& manager = session.manager();
    auto& undo = session.folder.processor.undoManager;
    manager.selectNext();
    ASSERT_TRUE (pumpUntil ([&] { return manager.program->editedState.isValid(); }));

    EXPECT_EQ (labelOf (editor, "mods").getText(), "mods 0");
    EXPECT_EQ (findInside<juce::Label> (editor, [] (juce::Label& l) { return l.getName() == "compare"; })->getText(), "original");
    EXPECT_TRUE (manager.program->editedState.isValid()) << "a snapshot is taken while nothing was changed";

    const auto attackBefore = session.folder.processor.parameterTree.getParameter ("attack1")->getValue();

    for (const auto value : { 0.2f, 0.5f, 0.8f })
    {
        undo.beginNewTransaction();
        session.turnKnob ("attack1", value);
    }

    const auto count = undo.getNumberOfUnitsTakenUpByStoredCommands() / 52;
    EXPECT_GT (count, 0);
    EXPECT_TRUE (pumpUntil ([&] { return labelOf (editor, "mods").getText() == "mods " + juce::String (count); }))
        << labelOf (editor, "mods").getText();
    auto& compare = *findInside<juce::Label> (editor, [] (juce::Label& l) { return l.getName() == "compare"; });
    EXPECT_EQ (compare.getText(), "edited");
    EXPECT_TRUE (manager.modified);

    MouseSimulator mouse (editor);
    mouse.click (compare);

    EXPECT_EQ (compare.getText(), "original");
    EXPECT_FALSE (undo.canRedo());
    EXPECT_FALSE (undo.canUndo());
    EXPECT_FLOAT_EQ (session.folder.processor.parameterTree.getParameter ("attack1")->getValue(), attackBefore);
}

TEST (PresetsToolbar, TheSaveButtonRestsWhileTheBrowserIsOpen)
{
    EditorSession session;
    auto& editor = *session.editor;
    auto& toolbar = toolbarOf (editor);
    auto& save = buttonWithText (toolbar, "save");

    EXPECT_EQ (toolbar.getPresetsPanel().getParentComponent(), toolbar.getParentComponent());
    EXPECT_EQ (toolbar.getProgramPanel().getParentComponent(), toolbar.getParentComponent());
    EXPECT_FALSE (toolbar.getPresetsPanel().isVisible());
    EXPECT_FALSE (toolbar.getProgramPanel().isVisible());
    EXPECT_EQ (toolbar.getPresetsPanel().getBottom(), toolbar.getY()) << "the browser ends where the toolbar begins";
    EXPECT_EQ (toolbar.getProgramPanel().getBounds(), toolbar.getParentComponent()->getLocalBounds());

    click (buttonWithText (toolbar, nameShown (editor)));
    EXPECT_TRUE (toolbar.getPresetsPanel().isVisible());
    EXPECT_TRUE (pumpUntil ([&] { return ! save.isEnabled(); }));

    toolbar.getPresetsPanel().togglePanel();
    EXPECT_TRUE (pumpUntil ([&] { return save.isEnabled(); }));

    click (save);
    EXPECT_TRUE (toolbar.getProgramPanel().isVisible());
}

TEST (PresetsToolbar, ClosingAnEditorHandsTheManagerBackItsDoNothingHandlers)
{
    EditorTestFolder folder;
    auto& manager = folder.processor.presetManager;

    auto first = folder.openEditor();
    auto second = folder.openEditor(); // hosts may open two editors on one instance
    first.reset();

    manager.selectNext();
    EXPECT_EQ (nameShown (*second), manager.presets[0]->name) << "the editor still open hears preset changes";

    second.reset();
    manager.selectNext(); // a preset change with no editor open: nothing may call into a closed one
    manager.onProgramModified();

    const auto reopened = folder.openEditor();
    EXPECT_EQ (nameShown (*reopened), manager.program->metadata.name);
    manager.selectNext();
    EXPECT_EQ (nameShown (*reopened), manager.program->metadata.name);
}
