// The presets toolbar in an open editor: names, arrows, the modification count,
// the overlays in the window and the manager's handlers when editors come and go.
#include "EditorSession.h"
#include "editor/MouseSimulator.h"

#include <gtest/gtest.h>

using namespace kestrune;


TEST (PresetsToolbar, ArrowsLoadPresetsAndShowTheirNames)
{
    EditorSession session;
    auto& editor = *session.editor;
    auto& manager = session.manager();
    ASSERT_GT (manager.presets.size(), 2u);

    // The first arrow clicked shows the first preset, and the other one, from there, shows the
    // last, so stepping wraps round.
    click (buttonWithText (editor, juce::CharPointer_UTF8 ("\xc2\xbb")));
    EXPECT_EQ (session.nameShown(), manager.presets[0]->name);

    click (buttonWithText (editor, juce::CharPointer_UTF8 ("\xc2\xab")));
    EXPECT_EQ (session.nameShown(), manager.presets.back()->name);

    // A null preset change shows "failed!" in place of a name.
    manager.onPresetChange (nullptr);
    EXPECT_EQ (session.nameShown(), "failed!");
}

TEST (PresetsToolbar, CountsTheStepsSinceTheLoadDownWithUndoAndUpWithRedo)
{
    EditorSession session;
    auto& manager = session.manager();
    manager.selectNext();
    // The load finishes asynchronously; a valid snapshot of its state marks when it is done.
    ASSERT_TRUE (pumpUntil ([&] { return manager.program->editedState.isValid(); }));

    EXPECT_TRUE (session.showsMods (0));
    EXPECT_EQ (session.compareLabel().getText(), "original");
    EXPECT_TRUE (manager.program->editedState.isValid()) << "a snapshot is taken while nothing was changed";

    // Each turn opens its own undo transaction, so the three turns count as three modifications
    // rather than one.
    for (const auto value : { 0.2f, 0.5f, 0.8f })
    {
        session.undo().beginNewTransaction();
        session.turnKnob ("attack1", value);
    }

    EXPECT_TRUE (session.showsMods (3)) << session.modsLabel().getText();
    EXPECT_EQ (session.compareLabel().getText(), "edited");
    EXPECT_TRUE (manager.modified);

    MouseSimulator mouse (*session.editor);
    const auto button = [&] (const juce::String& tip)
    {
        return findInside<juce::Button> (session.toolbar(), [&] (juce::Button& b) { return b.getTooltip() == tip; });
    };

    mouse.click (*button ("Undo"));
    EXPECT_TRUE (session.showsMods (2)) << "an undone step is no longer counted: " << session.modsLabel().getText();
    mouse.click (*button ("Redo or see number of modifications"));
    EXPECT_TRUE (session.showsMods (3));

    for (int step = 0; step < 3; ++step)
        mouse.click (*button ("Undo"));
    EXPECT_TRUE (session.showsMods (0));
    // The compare label is polled, as it need not change within the click.
    EXPECT_TRUE (pumpUntil ([&] { return session.compareLabel().getText() == "original"; }));
}

TEST (PresetsToolbar, TheSaveButtonRestsWhileTheBrowserIsOpen)
{
    EditorSession session;
    auto& toolbar = session.toolbar();
    auto& save = buttonWithText (toolbar, "save");

    // Both panels live in the toolbar's parent, not in the toolbar; the program panel covers that
    // parent entirely, and both start hidden.
    EXPECT_EQ (toolbar.getPresetsPanel().getParentComponent(), toolbar.getParentComponent());
    EXPECT_EQ (toolbar.getProgramPanel().getParentComponent(), toolbar.getParentComponent());
    EXPECT_FALSE (toolbar.getPresetsPanel().isVisible());
    EXPECT_FALSE (toolbar.getProgramPanel().isVisible());
    EXPECT_EQ (toolbar.getPresetsPanel().getBottom(), toolbar.getY()) << "the browser ends where the toolbar begins";
    EXPECT_EQ (toolbar.getProgramPanel().getBounds(), toolbar.getParentComponent()->getLocalBounds());

    // The toolbar button showing the preset name opens the browser; save goes disabled while it is
    // open and comes back once it closes, both polled.
    click (buttonWithText (toolbar, session.nameShown()));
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
    // Closing the first of two editors must leave the manager's handlers pointed at the second.
    first.reset();

    manager.selectNext();
    EXPECT_EQ (nameShownIn (*second), manager.presets[0]->name) << "the editor still open hears preset changes";

    second.reset();
    manager.selectNext(); // a preset change with no editor open: nothing may call into a closed one
    manager.onProgramModified();

    // A reopened editor shows the program's name at once and keeps following preset changes.
    const auto reopened = folder.openEditor();
    EXPECT_EQ (nameShownIn (*reopened), manager.program->metadata.name);
    manager.selectNext();
    EXPECT_EQ (nameShownIn (*reopened), manager.program->metadata.name);
}
