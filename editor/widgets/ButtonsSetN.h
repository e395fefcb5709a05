#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace kestrune
{
/** A combo box shown as a row of radio buttons, one per item. A parameter attachment acts on
    the combo box, so the row always mirrors the parameter. */
class ButtonsSetN : public juce::ComboBox,
                    private juce::ComboBox::Listener
{
public:
    static constexpr int maxItems = 12;
    static constexpr int radioGroup = 34567;

    ButtonsSetN();
    ~ButtonsSetN() override;

    /** Adds an item and its button (up to twelve). */
    void addItem (const juce::String& text, int itemId);

    /** The set and every item button but the first show the tooltip. */
    void setTooltip (const juce::String& newTooltip) override;

    /** Called after a click on an item button has selected its item (not when the selection
        changes by another route). */
    std::function<void()> onSetChange = [] {};

    int getNumButtons() const noexcept { return itemCount; }
    juce::TextButton& getButton (int index) { return buttons[static_cast<size_t> (index)]; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked();
    void hideOwnText();

    std::array<juce::TextButton, maxItems> buttons;
    int itemCount = 0;
};
} // namespace kestrune
