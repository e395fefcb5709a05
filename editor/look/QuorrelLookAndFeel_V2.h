#pragma once

#include "DisplayTypeface.h"
#include "QuorrelLookAndFeel_V1.h"

/** The window's default look: the base look with flat vector knobs, the display typeface as
    its sans-serif, and its own button texts, combo boxes and value bubbles. */
class QuorrelLookAndFeel_V2 : public QuorrelLookAndFeel_V1
{
public:
    QuorrelLookAndFeel_V2();

    const kestrune::DisplayTypeface& getDisplayTypeface() const noexcept { return displayTypeface; }

    /** The default sans-serif, plain or bold, and the display family by name, come from the
        embedded typeface. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;

    /** The box's text fills what the small arrow leaves, so narrow boxes still show a number. */
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                     const juce::Rectangle<float>& body) override;

    /** A button carrying this property (true) writes its text, and the menus it opens, in the
        display typeface, whose symbol glyphs some captions use. Others keep the system font,
        which covers any text a user types. */
    static inline const juce::Identifier symbolTextProperty { "symbolText" };

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                               int& idealWidth, int& idealHeight, const juce::PopupMenu::Options&) override;
    void drawPopupMenuItemWithOptions (juce::Graphics&, const juce::Rectangle<int>& area, bool isHighlighted,
                                       const juce::PopupMenu::Item&, const juce::PopupMenu::Options&) override;

private:
    static bool wantsSymbolText (const juce::Component*);

    kestrune::DisplayTypeface displayTypeface;
    bool menuInDisplayTypeface = false;
};
