/*
 * Builds and answers the context menus of the knobs and of the window's background. showFor and
 * showZoom assemble a PopupMenu and hand it to the replaceable open function, whose callback
 * passes the chosen id to choose. choose then zooms the editor, opens the typing box over the
 * knob, or resets the parameter. The typing box is a child of the window for the menu's whole
 * life: startTyping records the parameter in typedParameter and finishTyping clears it before
 * applying. As a result, each opened box applies at most once, and both a typed value and a reset
 * go through setAsOneStep.
 */
#include "KnobMenu.h"

#include "MainWindow.h"
#include "PlainSynthAudioProcessorEditor.h"

// The design width scaled by percent / 100 and rounded to the nearest pixel, so 150 % of a width W
// is roundToInt (1.5 × W).
int KnobMenu::widthForZoom (int percent)
{
    return juce::roundToInt ((float) MainWindow::designWidth * (float) percent / 100.0f);
}

// The default opener shows the menu asynchronously, anchored at the target, and calls chosen later
// with the item id.
KnobMenu::KnobMenu (juce::Component& windowToUse, juce::UndoManager* undo)
    : open ([] (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> chosen)
            { menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target), std::move (chosen)); }),
      window (windowToUse), undoManager (undo)
{
    valueBox.setComponentID ("typedvalue");
    valueBox.setTitle ("Type a value");
    valueBox.setJustification (juce::Justification::centred);
    valueBox.setFont (juce::Font (14.0f));
    // Return keeps the text, while Escape and a lost focus discard it; all three go through
    // finishTyping, which also hides the box.
    valueBox.onReturnKey = [this] { finishTyping (true); };
    valueBox.onEscapeKey = [this] { finishTyping (false); };
    valueBox.onFocusLost = [this] { finishTyping (false); };
    // Added hidden, so the box only appears once startTyping makes it visible.
    window.addChildComponent (valueBox);
}

KnobMenu::~KnobMenu()
{
    // The window holds a raw pointer to this member child, so it must be detached before the
    // member is destroyed.
    window.removeChildComponent (&valueBox);
}

juce::PopupMenu KnobMenu::zoomMenu() const
{
    // A zoom item is ticked when the editor's current width equals the width its percentage gives;
    // with no editor the width is 0 and nothing is ticked.
    const auto* editor = window.findParentComponentOfClass<PlainSynthAudioProcessorEditor>();
    const auto width = editor != nullptr ? editor->getWidth() : 0;

    juce::PopupMenu menu;
    for (size_t i = 0; i < zoomPercents.size(); ++i)
        menu.addItem (firstZoomItem + (int) i, juce::String (zoomPercents[i]) + " %", true, width == widthForZoom (zoomPercents[i]));
    return menu;
}

void KnobMenu::showFor (juce::Slider& knob, juce::RangedAudioParameter& parameter)
{
    juce::PopupMenu menu;
    // The name is cut to 64 characters and trimmed for the header.
    menu.addSectionHeader (parameter.getName (64).trim());
    menu.addItem (typeValueItem, "Type a value...");
    menu.addItem (resetItem, "Reset to default (" + parameter.getText (parameter.getDefaultValue(), 64) + ")");

    // Any previous host menu is released first, and the new one is kept as a member because the
    // menu is answered after showFor returns.
    hostMenu.reset();
    if (auto* editor = window.findParentComponentOfClass<juce::AudioProcessorEditor>())
        if (auto* host = editor->getHostContext())
            hostMenu = host->getContextMenuForParameter (&parameter);

    if (hostMenu != nullptr)
    {
        menu.addSeparator();
        const auto hostItems = hostMenu->getEquivalentPopupMenu();
        // The host's items are copied one by one into the same menu, below a separator.
        for (juce::PopupMenu::MenuItemIterator item (hostItems); item.next();)
            menu.addItem (item.getItem());
    }

    menu.addSeparator();
    menu.addSubMenu ("Zoom", zoomMenu());

    // The menu answers asynchronously and the knob may be deleted before that; the SafePointer
    // turns the answer into nothing in that case.
    juce::Component::SafePointer<juce::Slider> safeKnob (&knob);
    open (std::move (menu), knob, [this, safeKnob, &parameter] (int itemId)
          {
              if (safeKnob != nullptr)
                  choose (itemId, safeKnob.getComponent(), &parameter);
          });
}

void KnobMenu::showZoom (juce::Component& target)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Zoom");
    const auto zoomItems = zoomMenu();
    for (juce::PopupMenu::MenuItemIterator item (zoomItems); item.next();)
        menu.addItem (item.getItem());
    // Passing no knob and no parameter means only the zoom ids can act in choose.
    open (std::move (menu), target, [this] (int itemId) { choose (itemId, nullptr, nullptr); });
}

void KnobMenu::choose (int itemId, juce::Slider* knob, juce::RangedAudioParameter* parameter)
{
    // Zoom ids map back to their index, so id 102 selects zoomPercents[2] = 125. An id of 0
    // (dismissed) matches no branch.
    if (itemId >= firstZoomItem && itemId < firstZoomItem + (int) zoomPercents.size())
        zoomTo (zoomPercents[(size_t) (itemId - firstZoomItem)]);
    else if (itemId == typeValueItem && knob != nullptr && parameter != nullptr)
        startTyping (*knob, *parameter);
    else if (itemId == resetItem && parameter != nullptr)
        setAsOneStep (*parameter, parameter->getDefaultValue());
}

void KnobMenu::zoomTo (int percent) const
{
    if (auto* editor = window.findParentComponentOfClass<PlainSynthAudioProcessorEditor>())
        editor->setWindowWidth (widthForZoom (percent));
}

void KnobMenu::startTyping (juce::Slider& knob, juce::RangedAudioParameter& parameter)
{
    typedParameter = &parameter;
    // The knob's area is converted into the window's coordinates, where the box lives.
    const auto area = window.getLocalArea (&knob, knob.getLocalBounds());
    // The box is 18 px high and at least 64 px wide, centred on the knob and pushed inside the
    // window; a 40 px knob therefore gets a 64 px box.
    valueBox.setBounds (juce::Rectangle<int> (juce::jmax (64, area.getWidth()), 18).withCentre (area.getCentre())
                            .constrainedWithin (window.getLocalBounds()));
    valueBox.setText (parameter.getCurrentValueAsText(), false);
    valueBox.setVisible (true);
    valueBox.toFront (true);
    valueBox.selectAll();
}

void KnobMenu::finishTyping (bool keep)
{
    // typedParameter is cleared before anything else, so a second call (for example the focus loss
    // that follows a Return) finds null and applies nothing.
    auto* parameter = std::exchange (typedParameter, nullptr);
    valueBox.setVisible (false);

    if (keep && parameter != nullptr)
        setAsOneStep (*parameter, parameter->getValueForText (valueBox.getText()));
}

void KnobMenu::setAsOneStep (juce::RangedAudioParameter& parameter, float normalised)
{
    // A fresh transaction keeps this change as its own undo step, and the gesture brackets the
    // single host update.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
    parameter.endChangeGesture();
}
