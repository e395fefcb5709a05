/*
 * Turns a combo box into a row of radio toggle buttons, one per added item up to a fixed capacity,
 * with the box's own text hidden. A click on a button that lights up selects the matching item
 * with a synchronous notification and then calls onSetChange. A selection made elsewhere reaches
 * comboBoxChanged, because the box listens to itself, and lights the matching button.
 */
#include "ButtonsSetN.h"

namespace kestrune
{
ButtonsSetN::ButtonsSetN()
{
    for (auto& button : buttons)
        addChildComponent (button);

    hideOwnText();
    addListener (this);
}

ButtonsSetN::~ButtonsSetN()
{
    removeListener (this);
}

void ButtonsSetN::addItem (const juce::String& text, int itemId)
{
    // Items beyond the fixed button array trip a debug assertion and are dropped completely,
    // without being added to the box either.
    if (itemCount >= maxItems)
    {
        jassertfalse;
        return;
    }

    juce::ComboBox::addItem (text, itemId);

    auto& button = buttons[static_cast<size_t> (itemCount)];
    button.setComponentID (juce::String (itemId));
    button.setButtonText (text);
    button.setClickingTogglesState (true);
    button.setRadioGroupId (radioGroup, juce::dontSendNotification);
    button.setVisible (true);
    // A radio button switched off by its neighbour reports a click too; only the one lit acts.
    button.onClick = [this, &button]
    {
        if (button.getToggleState())
            buttonClicked();
    };
    ++itemCount;

    resized();
}

void ButtonsSetN::setTooltip (const juce::String& newTooltip)
{
    juce::ComboBox::setTooltip (newTooltip);

    for (size_t i = 1; i < buttons.size(); ++i)
        buttons[i].setTooltip (newTooltip);
}

void ButtonsSetN::buttonClicked()
{
    for (int i = 0; i < itemCount; ++i)
    {
        if (buttons[static_cast<size_t> (i)].getToggleState())
        {
            setSelectedItemIndex (i, juce::sendNotificationSync);
            break;
        }
    }

    if (onSetChange != nullptr)
        onSetChange();
}

void ButtonsSetN::comboBoxChanged (juce::ComboBox*)
{
    const auto index = getSelectedItemIndex();

    if (index < 0 || index >= itemCount)
        return;

    // Lighting the button without notification leaves its onClick unfired, so an outside selection
    // does not loop back into buttonClicked.
    buttons[static_cast<size_t> (index)].setToggleState (true, juce::dontSendNotification);
    repaint();
}

void ButtonsSetN::paint (juce::Graphics&)
{
    // The box itself is never drawn; its buttons follow renamed items.
    for (int i = 0; i < itemCount; ++i)
    {
        auto& button = buttons[static_cast<size_t> (i)];
        const auto text = getItemText (i);

        if (button.getButtonText() != text)
        {
            button.setButtonText (text);
            button.repaint();
        }
    }
}

void ButtonsSetN::resized()
{
    hideOwnText();

    if (itemCount == 0)
        return;

    const auto width = getWidth();
    for (int i = 0; i < itemCount; ++i)
        buttons[static_cast<size_t> (i)].setBounds (i * width / itemCount, 0, width / itemCount, getHeight());
}

void ButtonsSetN::lookAndFeelChanged()
{
    juce::ComboBox::lookAndFeelChanged();
    hideOwnText();
}

void ButtonsSetN::hideOwnText()
{
    // The combo box's own text label would show through the buttons.
    for (auto* child : getChildren())
        if (dynamic_cast<juce::Label*> (child) != nullptr)
            child->setVisible (false);
}
} // namespace kestrune
