/*
 * Runs the preset browser overlay. The filter tree's checkbox reports are gathered into
 * panelFilter and handed to the manager, and the manager's visible presets are copied into the
 * table. Table edits only mark the panel as unsaved until saveChanges writes them to preset files,
 * rescans, and resets the filter. On show, togglePanel restores the manager's filter into the
 * tree; on hide, it closes help first. Colours are derived again on each look change and each
 * paint, so bar text stays readable.
 */
#include "PresetsPanel.h"

#include "PresetsPalette.h"
#include "editor/look/Contrast.h"

namespace kestrune
{
namespace
{
const juce::String unsavedText { "<<< Unsaved changes will be lost" };
const juce::String notWrittenText { "<<< Some changes could not be written" };

// Keeps a set in step with a checkbox; inserting a present key or erasing a missing one leaves the
// set unchanged, so repeated reports do no harm.
void toggleKey (std::set<juce::String>& keys, bool selected, const juce::String& key)
{
    if (selected)
        keys.insert (key);
    else
        keys.erase (key);
}

// Works on a copy of the stored metadata, field by field. An empty edited field keeps the stored
// value, so an edit can change a field but never clear it. Edit notes land in the metadata's text
// field.
PresetMetadata withEdit (PresetMetadata metadata, const PresetsMetadataTable::PendingEdit& edit)
{
    const auto take = [] (juce::String& field, const juce::String& edited)
    {
        if (edited.isNotEmpty())
            field = edited;
    };

    take (metadata.name, edit.name);
    take (metadata.type, edit.type);
    take (metadata.author, edit.author);
    take (metadata.text, edit.notes);
    return metadata;
}
} // namespace

PresetsPanel::PresetsPanel (PresetManager& presetManager)
    : filterTree (presetManager), table (presetManager), manager (presetManager)
{
    // Focus plus a key listener on itself let keyPressed receive Escape for the browser.
    setWantsKeyboardFocus (true);
    addKeyListener (this);

    saveChangesButton.setColour (juce::TextButton::buttonColourId, juce::Colours::darkgreen);
    saveChangesButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    // Stays disabled until the table reports an edit through onEdit.
    saveChangesButton.setEnabled (false);
    unsavedWarning.setEditable (false);
    unsavedWarning.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    title.setFont (barHeight * 0.8f);
    title.setJustificationType (juce::Justification::centred);
    // Set without notification, so onClick does not run; table.autoload is written only from the
    // switch's onClick.
    autoloadSwitch.setToggleState (true, juce::dontSendNotification);

    for (auto* child : std::initializer_list<juce::Component*> { &saveChangesButton, &title, &autoloadSwitch, &helpButton, &closeButton, &filterTree, &table })
        addAndMakeVisible (child);

    // The warning and help are added hidden. The warning appears on the first edit; help appears
    // through its own toggle.
    addChildComponent (unsavedWarning);
    addChildComponent (helpPanel);
    // Lets componentVisibilityChanged dim the title while help is up; removed again in the
    // destructor.
    helpPanel.addComponentListener (this);

    // Each report updates the panel's own filter copy, pushes the whole copy to the manager, and
    // then refills the rows.
    filterTree.onTypeFilterChanged = [this] (bool selected, const juce::String& type)
    {
        toggleKey (panelFilter.types, selected, type);
        refreshFilter();
    };
    filterTree.onAuthorFilterChanged = [this] (bool selected, const juce::String& author)
    {
        toggleKey (panelFilter.authors, selected, author);
        refreshFilter();
    };
    table.onEdit = [this]
    {
        saveChangesButton.setEnabled (true);
        unsavedWarning.setText (unsavedText, juce::dontSendNotification);
        unsavedWarning.setVisible (true);
    };
    autoloadSwitch.onClick = [this] { table.autoload = autoloadSwitch.getToggleState(); };
    helpButton.onClick = [this] { helpPanel.togglePanel(); };
    closeButton.onClick = [this] { togglePanel(); };
    saveChangesButton.onClick = [this] { saveChanges(); };

    // Sets the palette and bar text colours once at construction, before any look change arrives.
    lookAndFeelChanged();
}

PresetsPanel::~PresetsPanel()
{
    helpPanel.removeComponentListener (this);
    removeKeyListener (this);
}

void PresetsPanel::showRows()
{
    // lastVisible keeps the manager's visible list and the table gets it as rows; updateContent
    // then makes the list box query rows again.
    lastVisible = manager.getVisiblePresets();
    table.rows = lastVisible;
    table.getTableListBox().updateContent();
    table.repaint();
}

void PresetsPanel::refreshFilter()
{
    manager.setFilter (panelFilter);
    showRows();
}

void PresetsPanel::saveChanges()
{
    // Edits are matched to presets by file, so none lands on a preset of an earlier scan.
    // Edits whose file the library no longer has are dropped, and said so.
    std::map<juce::String, PresetsMetadataTable::PendingEdit> notWritten;
    // Set when an edit's file is no longer in the library; such edits are not kept, only reported
    // by the warning.
    auto dropped = false;

    for (const auto& [path, edit] : table.pendingEdits)
    {
        // Linear search by file path, so n edits over m presets take up to n×m comparisons.
        const auto found = std::find_if (manager.presets.begin(), manager.presets.end(),
                                         [&path = path] (const auto& preset) { return preset->filePath == path; });

        // An empty path is counted as dropped, even if some preset had an empty path.
        if (found == manager.presets.end() || path.isEmpty())
            dropped = true;
        else if (! (*found)->updateMetadata (withEdit ((*found)->getMetadata(), edit)))
            notWritten.emplace (path, edit);
    }

    // Pending edits now hold only failed writes. For example, three edits with one dropped and one
    // failed leave one pending, and the warning shows.
    table.pendingEdits = std::move (notWritten);
    manager.rescan();

    saveChangesButton.setEnabled (! table.pendingEdits.empty());
    // The text is set even when the warning stays hidden; the next edit's onEdit puts the unsaved
    // text back.
    unsavedWarning.setText (notWrittenText, juce::dontSendNotification);
    unsavedWarning.setVisible (dropped || ! table.pendingEdits.empty());

    // The rebuilt tree shows nothing selected: the filter it reports into starts empty too.
    panelFilter = {};
    manager.setFilter ({});
    showRows();
    filterTree.reload();
    filterTree.repaint();
}

void PresetsPanel::togglePanel()
{
    if (isVisible())
    {
        // Help is a child, so hiding the browser alone would leave help flagged visible and
        // showing when the browser opens again.
        if (helpPanel.isVisible())
            helpPanel.togglePanel();

        // Fades only when on screen; the panel itself is hidden at once either way.
        if (isShowing())
            juce::Desktop::getInstance().getAnimator().fadeOut (this, fadeMilliseconds);

        setVisible (false);
        return;
    }

    // The browser opens where the user left it, also in an editor opened again: the filter in
    // force shown in the tree, the current preset's row selected and in view.
    panelFilter = manager.filter.value_or (PresetFilter {});
    filterTree.reload();
    filterTree.showSelected (panelFilter);
    lastVisible = manager.getVisiblePresets();
    table.refillRows();

    // Scrolls to the row numbered by the manager's selected index, when there is one.
    if (manager.selectedIndex.has_value())
        table.getTableListBox().scrollToEnsureRowIsOnscreen (static_cast<int> (*manager.selectedIndex));

    // The qualified name calls the free fade-in from PresetsPalette.h, not this member.
    kestrune::togglePanel (*this, fadeMilliseconds);
}

bool PresetsPanel::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Keys that isPlainEscape rejects return false and pass on to other handlers.
    if (! isPlainEscape (key))
        return false;

    // Escape closes the top overlay: help if it is showing, otherwise the browser.
    if (helpPanel.isVisible())
        helpPanel.togglePanel();
    else
        togglePanel();

    return true;
}

void PresetsPanel::mouseUp (const juce::MouseEvent& event)
{
    // Only clicks on the panel itself toggle it, not clicks handled by its children.
    if (event.eventComponent == this)
        togglePanel();
}

void PresetsPanel::componentVisibilityChanged (juce::Component& component)
{
    // While help is up, the title drops to an alpha of 26 of 255, about 10%; it returns to full
    // when help hides.
    if (&component == &helpPanel)
        title.setAlpha (helpPanel.isVisible() ? 26.0f / 255.0f : 1.0f);
}

void PresetsPanel::lookAndFeelChanged()
{
    // The palette is stored first, so the findColour calls below read the new colours.
    updatePresetsPalette (getLookAndFeel());

    // The top bar is darker than the panel: what is written on it is made to read there.
    const auto bar = findColour (presetsTitleBarColourId);
    const auto onBar = [&bar] (juce::Colour wanted) { return contrast::readableOn (bar, wanted); };
    unsavedWarning.setColour (juce::Label::textColourId, onBar (findColour (editedTextColourId)));
    title.setColour (juce::Label::textColourId, onBar (findColour (juce::Label::textColourId)));
    autoloadSwitch.setColour (juce::ToggleButton::textColourId, onBar (findColour (juce::ToggleButton::textColourId)));
    autoloadSwitch.setColour (juce::ToggleButton::tickColourId, onBar (findColour (juce::ToggleButton::tickColourId)));
    // The disabled tick takes the enabled tick colour as its source, so both read alike on the
    // bar.
    autoloadSwitch.setColour (juce::ToggleButton::tickDisabledColourId, onBar (findColour (juce::ToggleButton::tickColourId)));

    // Across the buttons' gradient, from its lighter end to its darker.
    const auto button = bar.overlaidWith (findColour (juce::TextButton::buttonColourId));
    for (auto* barButton : { &helpButton, &closeButton })
        barButton->setColour (juce::TextButton::textColourOffId,
                              contrast::readableOn (button.brighter (0.12f), button.darker (0.12f), findColour (juce::TextButton::textColourOffId)));
}

void PresetsPanel::paint (juce::Graphics& g)
{
    // Derived again on every paint, so the colours follow the look's current window and list
    // colours.
    updatePresetsPalette (getLookAndFeel());
    const auto background = findColour (presetsBackgroundColourId);
    g.fillAll (background);
    g.setColour (background.darker (0.4f));
    // A 3 px darker strip along the bottom edge.
    g.fillRect (0, getHeight() - 3, getWidth(), 3);
    g.setColour (findColour (presetsTitleBarColourId));
    g.fillRect (0, 0, getWidth(), barHeight);
}

void PresetsPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The bar is cut to the panel height; a 10 px tall panel gets a 10 px bar and nothing below
    // it.
    const auto m = juce::jmin (h, barHeight);
    // The tree gets a fifth of the width. At w 800, e is 160: the tree is 156 px wide from x 2,
    // and the table is 640 px wide from x 160.
    const auto e = w / 5;
    const auto nonNegative = [] (int x, int y, int width, int height)
    {
        // Width and height are clamped to zero, so a cramped panel gives empty rather than
        // negative bounds.
        return juce::Rectangle<int> (x, y, juce::jmax (0, width), juce::jmax (0, height));
    };
    const auto slot = [&] (juce::Component& item, int x, int width)
    {
        item.setBounds (nonNegative (x + 2, 2, width - 4, m - 4));
    };

    filterTree.setBounds (nonNegative (2, m, e - 4, h - m));
    table.setBounds (nonNegative (e, m, w - e, h - m));
    // The title is a third of the width, centred; at w 800 it is 266 px wide from x 267.
    title.setBounds (nonNegative ((w - w / 3) / 2, 0, w / 3, m));

    const auto u = juce::jmin (w, fittedButtonWidth (saveChangesButton, m));
    slot (saveChangesButton, 0, u);

    const juce::Font warningFont (juce::jmax (12.0f, static_cast<float> (m) * 0.6f));
    // Sized to the unsaved text with a space on each side in the font set below, and no wider than
    // the space the save button leaves.
    const auto a = juce::jmax (0, juce::jmin (w - u, warningFont.getStringWidth (" " + unsavedText + " ")));
    slot (unsavedWarning, u, a);
    unsavedWarning.setFont (warningFont);

    auto right = w;
    // left is the width still free after save and the warning; the bar's right-hand items are
    // placed right to left out of it.
    auto left = juce::jmax (0, w - u - a);
    const auto fromRight = [&] (juce::Component& item, int fitted)
    {
        // Each item takes its fitted width plus 4 px, cut to what is left; the return value is the
        // uncut width.
        const auto width = juce::jmin (left, fitted + 4);
        right -= width;
        left -= width;
        slot (item, right, width);
        return fitted + 4;
    };

    fromRight (closeButton, fittedButtonWidth (closeButton, m));
    const auto helpWidth = fromRight (helpButton, fittedButtonWidth (helpButton, m));
    // The switch fits its text to its own height.
    autoloadSwitch.setSize (autoloadSwitch.getWidth(), juce::jmax (0, m - 4));
    autoloadSwitch.changeWidthToFitText();
    const auto autoloadWidth = fromRight (autoloadSwitch, autoloadSwitch.getWidth());

    // rightMargin gets the uncut widths of the autoload switch and the help button.
    helpPanel.rightMargin = autoloadWidth + helpWidth;
    // Help covers the whole panel, bar included.
    helpPanel.setBounds (0, 0, w, h);
}
} // namespace kestrune
