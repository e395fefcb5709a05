#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

/** The menu a right-click (or ctrl-click) opens on a knob: type a value, read with the
    parameter's own text to value; reset to the default; the host's own items for the parameter
    where the host offers them; and the window's zoom, which a right-click on the window's
    background opens alone. A typed value and a reset are one undo step and one host gesture. */
class KnobMenu
{
public:
    enum ItemId
    {
        typeValueItem = 1,
        resetItem,
        firstZoomItem = 100
    };

    /** Window widths in percent of the design width. */
    static constexpr std::array<int, 5> zoomPercents { 75, 100, 125, 150, 200 };
    static int widthForZoom (int percent);

    /** window: where the typing box is shown (the main window, inside the editor). */
    KnobMenu (juce::Component& window, juce::UndoManager* undoManager);
    ~KnobMenu();

    /** Shows a menu and hands back the chosen item id (0 when dismissed). The menus show
        themselves asynchronously; tests put their own opener here. */
    std::function<void (juce::PopupMenu, juce::Component& target, std::function<void (int)> chosen)> open;

    void showFor (juce::Slider& knob, juce::RangedAudioParameter& parameter);
    void showZoom (juce::Component& target);

    /** What a choice does; the menu calls this with the chosen item id. */
    void choose (int itemId, juce::Slider* knob, juce::RangedAudioParameter* parameter);

    /** The box a value is typed into, over the knob while it is open. */
    juce::TextEditor& getValueBox() noexcept { return valueBox; }

private:
    juce::PopupMenu zoomMenu() const;
    void zoomTo (int percent) const;
    void startTyping (juce::Slider& knob, juce::RangedAudioParameter& parameter);
    void finishTyping (bool keep);
    void setAsOneStep (juce::RangedAudioParameter& parameter, float normalised);

    juce::Component& window;
    juce::UndoManager* undoManager;
    juce::TextEditor valueBox;
    juce::RangedAudioParameter* typedParameter = nullptr;
    // The host's menu stays alive while its items may still be chosen.
    std::unique_ptr<juce::HostProvidedContextMenu> hostMenu;
};
