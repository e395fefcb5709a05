#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune
{
/** A translucent overlay over the presets panel that says what its parts do. Escape, a click
    anywhere on it or its "X" hide it again. */
class PresetsHelpPanel : public juce::Component,
                         public juce::KeyListener
{
public:
    PresetsHelpPanel();
    ~PresetsHelpPanel() override;

    /** Fades in (listening to its own keys, taking the focus) or out. */
    void togglePanel();

    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Width the panel's autoload switch and help button take at the right of its bar. */
    int rightMargin = 0;

    static constexpr int barHeight = 18;
    static constexpr int fadeMilliseconds = 120;

private:
    juce::Label treeHelp { {}, "Multi-select items to filter the list of presets. Alt, Ctrl, Cmd and Esc keys can be used." };
    juce::Label tableHelp { {}, "Double click on cells to edit" };
    juce::Label autoloadHelp { {}, "Select to load the currently selected preset in the table ->" };
    juce::TextButton closeButton { "X" };
    bool listeningToKeys = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsHelpPanel)
};

/** Escape without modifiers: the key every overlay closes on. */
bool isPlainEscape (const juce::KeyPress&);

/** Width a text button needs for its text at a height. */
int fittedButtonWidth (juce::TextButton&, int height);
} // namespace kestrune
