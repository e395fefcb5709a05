/*
 * Shows a translucent overlay of three help texts and a close button over the presets panel.
 * togglePanel fades it in or out, and the overlay listens to its own keys only while it is
 * visible. Escape, a mouse-up anywhere on the overlay (the texts pass clicks through to it) and
 * the close button all call togglePanel. resized gives the left fifth to the tree help and a top
 * bar to the autoload help and the button, and the rest to the table help.
 */
#include "PresetsHelpPanel.h"


namespace kestrune
{
bool isPlainEscape (const juce::KeyPress& key)
{
    const auto modifiers = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier
                         | juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;
    // testFlags is true when any of the four modifiers is held, so Shift+Escape, for example, does
    // not count.
    return key.getKeyCode() == juce::KeyPress::escapeKey && ! key.getModifiers().testFlags (modifiers);
}

int fittedButtonWidth (juce::TextButton& button, int height)
{
    // The button is resized only to measure it and is then put back, so measuring during layout
    // leaves it where it was.
    const auto saved = button.getBounds();
    button.changeWidthToFitText (height);
    const auto width = button.getWidth();
    button.setBounds (saved);
    return width;
}

PresetsHelpPanel::PresetsHelpPanel()
{
    // Without this the overlay could not take the focus in togglePanel, and Escape would not reach
    // its listener.
    setWantsKeyboardFocus (true);

    for (auto* label : { &treeHelp, &tableHelp })
    {
        label->setJustificationType (juce::Justification::centred);
        label->setFont (24.0f);
    }

    autoloadHelp.setJustificationType (juce::Justification::right);

    for (auto* child : std::initializer_list<juce::Component*> { &treeHelp, &tableHelp, &autoloadHelp })
    {
        // Clicks on the texts reach the overlay, which closes on them.
        child->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (child);
    }

    addAndMakeVisible (closeButton);
    closeButton.onClick = [this] { togglePanel(); };
}

PresetsHelpPanel::~PresetsHelpPanel()
{
    removeKeyListener (this);
}

void PresetsHelpPanel::togglePanel()
{
    auto& animator = juce::Desktop::getInstance().getAnimator();

    if (isVisible())
    {
        removeKeyListener (this);
        listeningToKeys = false;

        // The fade-out runs only when the overlay is on screen; either way it is hidden at once.
        if (isShowing())
            animator.fadeOut (this, fadeMilliseconds);

        setVisible (false);
        return;
    }

    animator.fadeIn (this, fadeMilliseconds);

    // The flag keeps the overlay from being added as its own key listener twice.
    if (! listeningToKeys)
    {
        addKeyListener (this);
        listeningToKeys = true;
    }

    // The focus can only be taken while the overlay is on screen.
    if (isShowing())
        grabKeyboardFocus();

    repaint();
}

bool PresetsHelpPanel::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Other keys return false so they travel on to other listeners.
    if (! isPlainEscape (key))
        return false;

    togglePanel();
    return true;
}

void PresetsHelpPanel::mouseUp (const juce::MouseEvent&)
{
    togglePanel();
}

void PresetsHelpPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xc0008080));
}

void PresetsHelpPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Example: w = 500, h = 300 and a button needing 30 px: k = 100, barTop = 18 and slot = 34, so
    // the tree help sits at x 2, 96 wide, the button at x 468, 30 by 14, and the table help at x
    // 100, y 18, 400 by 282.
    const auto k = w / 5;
    const auto barTop = juce::jmin (h, barHeight);
    const auto nonNegative = [] (int x, int y, int width, int height)
    {
        return juce::Rectangle<int> (x, y, juce::jmax (0, width), juce::jmax (0, height));
    };

    treeHelp.setBounds (nonNegative (2, 0, k - 4, h));

    const auto slot = juce::jmin (w - k, fittedButtonWidth (closeButton, barTop) + 4);
    closeButton.setBounds (nonNegative (w - slot + 2, 2, slot - 4, barTop - 4));
    // The autoload help ends rightMargin short of the button's slot, leaving room for the panel's
    // switch and help button.
    autoloadHelp.setBounds (nonNegative (k + rightMargin, 0, w - k - slot - 2 * rightMargin, barTop));
    tableHelp.setBounds (nonNegative (k, barTop, w - k, h - barTop));
}
} // namespace kestrune
