/*
 * Builds the main window's preset strip and ties it to the manager. Each toolbar registers in a
 * process-wide map keyed by manager, and that manager's callbacks relay preset changes and
 * restored programs to every registered toolbar; destruction unregisters it. A timer polls the
 * undo manager and the manager's edit count to refresh the labels and undo colour, and to snapshot
 * the program or flag it modified. Once the toolbar has a parent, it inserts its two overlays
 * there and sizes them on each resize or move.
 */
#include "PresetsToolbar.h"

#include "PresetsPalette.h"
#include "editor/widgets/UndoIcons.h"

#include <map>

namespace kestrune
{
namespace
{
// Hosts may open two editors on one instance: every open toolbar of a manager hears its
// preset changes, and the manager gets its do-nothing handlers back when the last one closes.
std::map<PresetManager*, std::vector<PresetsToolbar*>>& openToolbars()
{
    // Built on first use and shared by every toolbar in the process.
    static std::map<PresetManager*, std::vector<PresetsToolbar*>> toolbars;
    return toolbars;
}

void attach (PresetManager& manager, PresetsToolbar& toolbar)
{
    // Handlers are installed again on each attach. They look the list up by manager when called,
    // so one installation serves all toolbars of that manager.
    openToolbars()[&manager].push_back (&toolbar);
    manager.onPresetChange = [&manager] (const Preset* preset)
    {
        // A copy: a toolbar may close while it is told.
        const auto toolbars = openToolbars()[&manager];

        for (auto* each : toolbars)
            each->showPreset (preset);
    };
    manager.onProgramRestored = [&manager]
    {
        const auto toolbars = openToolbars()[&manager];

        for (auto* each : toolbars)
            each->showProgram();
    };
    // Modification needs no relay; the timer polls the edit count instead.
    manager.onProgramModified = [] {};
}

void detach (PresetManager& manager, PresetsToolbar& toolbar)
{
    auto& toolbars = openToolbars();
    // operator[] creates an empty entry for a manager never attached, and the emptiness test below
    // then erases it.
    auto& ofManager = toolbars[&manager];
    // Erase-remove drops every entry pointing at this toolbar.
    ofManager.erase (std::remove (ofManager.begin(), ofManager.end(), &toolbar), ofManager.end());

    if (! ofManager.empty())
        return;

    // When the last toolbar goes, the entry is erased and the callbacks are replaced, so the
    // manager stops calling into destroyed toolbars.
    toolbars.erase (&manager);
    manager.onPresetChange = [] (const Preset*) {};
    manager.onProgramRestored = [] {};
    manager.onProgramModified = [] {};
}
} // namespace

PresetsToolbar::PresetsToolbar (PresetManager& presetManager, juce::UndoManager* undo)
    : undoManager (undo), programPanel (presetManager), presetsPanel (presetManager), manager (presetManager)
{
    // Titles for screen readers: the buttons show a name, arrows and icons.
    nameButton.setTitle ("Preset browser");
    previousButton.setTitle ("Previous preset");
    nextButton.setTitle ("Next preset");
    saveButton.setTitle ("Save preset");
    undoButton.setTitle ("Undo");
    redoButton.setTitle ("Redo");

    undoButton.setIcon (makeUndoIcon());
    undoButton.setTooltip ("Undo");
    redoButton.setIcon (makeRedoIcon());
    redoButton.setTooltip ("Redo or see number of modifications");
    modificationLabel.setJustificationType (juce::Justification::centredLeft);
    modificationLabel.setText ("mods 0", juce::dontSendNotification);
    compareLabel.setJustificationType (juce::Justification::centredLeft);
    compareLabel.setTooltip ("Warning! Click here to delete all modifications. Use Undo to go back without loosing them.");
    // The cast gives the braced list one element type.
    for (auto* label : { &modificationLabel, static_cast<juce::Label*> (&compareLabel) })
    {
        label->setBorderSize ({ 0, 2, 0, 0 });
        label->setFont (juce::Font (textHeight));
    }

    for (auto* child : std::initializer_list<juce::Component*> { &nameButton, &previousButton, &nextButton, &saveButton,
                                                                 &undoButton, &redoButton, &modificationLabel, &compareLabel })
        addAndMakeVisible (child);

    nameButton.onClick = [this] { presetsPanel.togglePanel(); };
    nextButton.onClick = [this] { manager.selectNext(); };
    previousButton.onClick = [this] { manager.selectPrevious(); };
    // Opens the program panel through the shared fade toggle.
    saveButton.onClick = [this] { togglePanel (programPanel, ProgramPanel::fadeMilliseconds); };
    undoButton.onClick = [this] { undoOneStep(); };
    // Redo leaves the undo colour to the timer, which catches up within one tick.
    redoButton.onClick = [this]
    {
        if (undoManager != nullptr && undoManager->canRedo())
            undoManager->redo();
    };
    compareLabel.onClick = [this] { discardModifications(); };

    // From here the manager's callbacks reach this toolbar; the destructor detaches it.
    attach (manager, *this);
    setNameText (manager.program != nullptr ? manager.program->metadata.name : juce::String ("No name yet"));
    startTimer (timerMilliseconds);
}

PresetsToolbar::~PresetsToolbar()
{
    // Stopped first, so no tick runs while the toolbar detaches.
    stopTimer();
    detach (manager, *this);
}

void PresetsToolbar::setNameText (const juce::String& text)
{
    // Compares first, so repeated calls from the callbacks repaint only on a real change.
    if (nameButton.getButtonText() != text)
    {
        nameButton.setButtonText (text);
        nameButton.repaint();
    }
}

void PresetsToolbar::showPreset (const Preset* preset)
{
    setNameText (preset != nullptr ? preset->name : juce::String ("failed!"));
}

void PresetsToolbar::showProgram()
{
    setNameText (manager.program->metadata.name);
}

void PresetsToolbar::updateUndoColour()
{
    // Requires a non-null undoManager; all three callers test for it first.
    const auto nowCanUndo = undoManager->canUndo();
    // The colour is set on every call, but the repaint below happens only when undo availability
    // flips, for example from false to true after the first edit.
    undoButton.setColour (juce::TextButton::buttonColourId,
                          getLookAndFeel().findColour (nowCanUndo ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId));

    if (nowCanUndo != canUndo)
    {
        canUndo = nowCanUndo;
        undoButton.repaint();
    }
}

void PresetsToolbar::undoOneStep()
{
    if (undoManager == nullptr)
        return;

    // Undoes only when there is a step; the colour is refreshed either way.
    if (undoManager->canUndo())
        undoManager->undo();

    updateUndoColour();
}

void PresetsToolbar::discardModifications()
{
    // Does nothing without an undo manager or while an undo or redo is in progress.
    if (undoManager == nullptr || undoManager->isPerformingUndoRedo())
        return;

    manager.revertProgram();
    updateUndoColour();
    compareLabel.setText ("original", juce::dontSendNotification);
    // The reverted state becomes the new snapshot.
    manager.snapshotEditedState();
}

void PresetsToolbar::timerCallback()
{
    // Skipped during undo or redo; the save button below is still updated on each tick.
    if (undoManager != nullptr && ! undoManager->isPerformingUndoRedo())
    {
        modificationCount = manager.editsSinceProgramStart();
        modificationLabel.setText ("mods " + juce::String (modificationCount), juce::dontSendNotification);
        updateUndoColour();
        compareLabel.setText (modificationCount != 0 ? "edited" : "original", juce::dontSendNotification);

        // A count of 0 takes a snapshot of the current state. A count of 3 sets modified, but only
        // if the program's edited state is valid.
        if (modificationCount < 1)
            manager.snapshotEditedState();
        else if (manager.program->editedState.isValid())
            manager.modified = true;
    }

    // Save stays disabled while the browser is visible, checked on every tick.
    saveButton.setEnabled (! presetsPanel.isVisible());
}

void PresetsToolbar::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // Controls on the right have fixed widths laid from the right edge; the name takes what
    // remains after 227 px, and never less than zero.
    nameButton.setBounds (1, 0, juce::jmax (0, w - 227), h);
    previousButton.setBounds (w - 224, 0, 27, h);
    nextButton.setBounds (w - 195, 0, 27, h);
    saveButton.setBounds (w - 166, 0, 35, h);
    // The count and "original" or "edited" one above the other, each in the window's smallest
    // text that can be read; the undo and redo buttons beside them the toolbar's full height.
    undoButton.setBounds (w - 129, 0, 24, h);
    redoButton.setBounds (w - 103, 0, 24, h);
    modificationLabel.setBounds (w - 77, 0, 76, h / 2);
    compareLabel.setBounds (w - 77, h / 2, 76, h - h / 2);

    // The overlays follow the toolbar, since the browser's height depends on the toolbar's y.
    parentSizeChanged();
}

void PresetsToolbar::moved()
{
    // A move changes the toolbar's y, which sets the browser's height.
    parentSizeChanged();
}

void PresetsToolbar::lookAndFeelChanged()
{
    updatePresetsPalette (getLookAndFeel());
    // A faint fill for the four text buttons: the label text's contrasting colour at alpha 0x33,
    // about a fifth opaque.
    const auto contrast = findColour (juce::Label::textColourId).contrasting (0.9f).withAlpha (static_cast<juce::uint8> (0x33));

    for (auto* button : { &nameButton, &nextButton, &previousButton, &saveButton })
        button->setColour (juce::TextButton::buttonColourId, contrast);

    const auto text = findColour (juce::Label::textColourId);
    compareLabel.setColour (juce::Label::textColourId, text);
    // The same kind of contrasting colour at alpha 0x80, about half opaque, backs the compare
    // label.
    compareLabel.setColour (juce::Label::backgroundColourId, text.contrasting (0.9f).withAlpha (static_cast<juce::uint8> (0x80)));
}

void PresetsToolbar::parentHierarchyChanged()
{
    auto* parent = getParentComponent();

    // Runs on every hierarchy change, but moves the overlays only when there is a parent they are
    // not yet in.
    if (parent == nullptr || presetsPanel.getParentComponent() == parent)
        return;

    // Both start hidden; hiding them by their toggles would fade a ghost over a window just opened.
    presetsPanel.setVisible (false);
    // addChildComponent also takes the overlay out of any earlier parent.
    parent->addChildComponent (presetsPanel);
    programPanel.setVisible (false);
    parent->addChildComponent (programPanel);

    parentSizeChanged();
}

void PresetsToolbar::parentSizeChanged()
{
    auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    const auto w = parent->getWidth();
    const auto h = parent->getHeight();
    programPanel.setBounds (0, 0, w, h);
    // The browser runs from the parent's top down to the toolbar's top edge, clamped to the parent
    // height. A toolbar at y 400 in a 600 px window gives a 400 px browser; one at y -10 gives 0.
    presetsPanel.setBounds (0, 0, w, juce::jlimit (0, h, getBoundsInParent().getY()));
}
} // namespace kestrune
