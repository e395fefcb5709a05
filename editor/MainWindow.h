#pragma once

#include "KnobMenu.h"
#include "StructSetting.h"
#include "TempoField.h"
#include "editor/look/DisplayTypeface.h"
#include "editor/look/LookAndFeelSet.h"
#include "editor/views/ArpSpaceBackground.h"
#include "editor/views/ArpView.h"
#include "editor/views/WaveView.h"
#include "editor/widgets/ButtonsSetN.h"
#include "editor/widgets/ClickToggle.h"
#include "editor/widgets/CustomMidiKeys.h"
#include "editor/widgets/DrawableBar.h"
#include "editor/widgets/HelpWidget.h"
#include "editor/widgets/NameDisplay.h"
#include "editor/widgets/PassiveLed.h"
#include "editor/widgets/SliderKnob.h"
#include "editor/widgets/SliderXY.h"
#include "editor/widgets/ToolTipWindow.h"
#include "editor/widgets/TopSpaceBackground.h"
#include "presets/ui/PresetsToolbar.h"
#include "common/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class PlainSynthAudioProcessor;

namespace controlTables
{
struct KnobRow;
struct ToggleRow;
struct ComboRow;
} // namespace controlTables

/** The editor's only child: every control of the instrument, laid out in a fixed design
    space and scaled as a whole by the editor. Wires the controls that show, hide or grey
    others, refreshes the displays the audio side feeds every 20 ms while it is on screen,
    and writes the interface settings when it closes. */
class MainWindow : public juce::Component,
                   public juce::Timer,
                   private juce::AsyncUpdater,
                   private juce::FocusChangeListener
{
public:
    static constexpr int designWidth = 804;
    static constexpr int designHeight = 385;
    static constexpr int refreshMilliseconds = 20;
    /** The refresh while nothing on screen has moved for quietRefreshesBeforeSlowing refreshes. */
    static constexpr int quietRefreshMilliseconds = 60;
    static constexpr int quietRefreshesBeforeSlowing = 25;
    /** The most a status text is narrowed to fit its place. */
    static constexpr float textSqueeze = 0.9f;

    MainWindow (PlainSynthAudioProcessor&, StructSetting*);
    ~MainWindow() override;

    /** The editor's width in pixels, kept up to date by the editor. */
    int currentWidth = designWidth;

    /** Makes the name label and knob of a parameter row at (x, y, width, height) with a label
        of the given height above it, styled by its row, attached to its parameter. Making a
        row again replaces its label, knob and attachment. */
    kestrune::SliderKnob& addParameterKnob (int index, int x, int y, int width, int height, int labelHeight);

    /** Recolours every control for the present scheme (the "theme" toggle's state). */
    void applyColourScheme();

    /** Refreshes the wave view, host transport text, LFO lights, output meter and tempo text;
        true when any of them moved. */
    bool refreshDisplays();

    /** What the X-target menu gives back: the target number, 0 when dismissed. Points the
        pad at that target and keeps the number in the interface settings; a dismissed menu
        changes nothing. */
    void xTargetChosen (int targetNumber);

    /** Refreshes the displays every 20 ms while the window is on screen and something moves,
        every 60 ms once nothing has moved for half a second. */
    void timerCallback() override;

    void paint (juce::Graphics&) override;
    /** Outlines the control that has the keyboard focus while the keyboard moves it. */
    void paintOverChildren (juce::Graphics&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    /** A right-click on the window's background opens the zoom menu; any click ends the
        keyboard's focus outline. */
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    /** The knob menus and the zoom menu. */
    KnobMenu& getKnobMenu() noexcept { return knobMenu; }

private:
    using Attachments = juce::AudioProcessorValueTreeState;

    void buildTopStrip();
    void makeSnapSwitch();
    /** Makes the three pitch knobs move in whole steps as the snap switch and the tracking
        mode ask, and puts their parameters on those steps. */
    void doSnapSettings();
    void trackingModeChanged();
    void makeKtKnobs();
    void targetKeyChanged();
    void showPad (bool show);
    /** Points the pad's X axis at a target of the X-target menu and names it on the button. */
    void setXTarget (int targetNumber);
    void showXTargetMenu();
    void buildKnobs();
    void buildToggles();
    void buildOscillatorExtras();
    void buildArpeggiatorStrip();
    void buildOutputAndDisplays();
    void buildPresetsToolbar();

    kestrune::ClickToggle& addParameterToggle (const controlTables::ToggleRow&);
    void addParameterCombo (const controlTables::ComboRow&);
    kestrune::ClickToggle& addPlainToggle (const juce::String& text, const juce::String& id, kestrune::ClickToggle&,
                                           juce::Rectangle<int>, const juce::String& tooltip);
    void applyKnobStyle (kestrune::SliderKnob&, kestrune::NameDisplay&, const controlTables::KnobRow&);

    /** Shows, hides, enables and relabels the controls that depend on others. */
    void updateDependents();
    void showArpView (bool show);
    /** Controls an open overlay (the arpeggiator view, the 2D pad) hides are disabled while it
        is open, so neither the pointer's edges nor the keyboard reach them. */
    void disableCoveredControls();
    /** Tab and shift-Tab go through the controls as a page is read: row by row, left to right. */
    void orderFocusAsRead();
    void globalFocusChanged (juce::Component* focused) override;
    void refreshArpSummary();
    /** Texts that depend on another parameter (the Pitch text on the tracking mode, the
        arpeggiator summary on its mode and multiplier) are formatted once the message that
        changed a source is over: a preset load writes its values one by one, and the text of
        one must not be made while the other still holds the old preset's value. */
    void handleAsyncUpdate() override;
    void refreshSwapTargetColours();
    void pickRefreshRate();
    void followShowing();
    void writeSettings();
    juce::Font captionFont (int height) const;

    kestrune::SliderKnob* knob (Param::Index index) const { return knobs[static_cast<size_t> (index)].get(); }
    kestrune::ClickToggle* toggle (Param::Index index) const { return toggles[static_cast<size_t> (index)].get(); }

    PlainSynthAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    StructSetting* settings;

    // Declared first so they outlive every control that uses them.
    kestrune::LookAndFeelSet looks;
    kestrune::DisplayTypeface displayTypeface;

    // What the host and tempo texts show, so they are rebuilt only when that changes.
    float shownHostBpm = -2.0f;
    float shownTempo = -1.0f;

    static constexpr int refreshesPerShowingQuestion = 10;
    int refreshesSinceShowingAsked = 0;
    bool onScreen = false;
    int quietRefreshes = 0;
    std::array<float, 5> shownLights {};
    float shownLevel = 0.0f;

    bool colourSchemeOn = true;
    bool snapOn = true;
    bool arpEditOn = false;

    kestrune::TopSpaceBackground topBackground;
    kestrune::WaveView waveView;
    kestrune::ArpSpaceBackground arpBackdrop;

    std::array<std::unique_ptr<kestrune::NameDisplay>, Param::count> labels;
    std::array<std::unique_ptr<kestrune::SliderKnob>, Param::count> knobs;
    std::array<std::unique_ptr<kestrune::ClickToggle>, Param::count> toggles;
    std::array<int, Param::count> labelHeights {};

    juce::OwnedArray<kestrune::NameDisplay> captions;
    juce::OwnedArray<juce::ComboBox> combos;
    kestrune::ButtonsSetN trackingMode;
    kestrune::HelpWidget trackingHelp;
    kestrune::ClickToggle themeToggle, snapToggle, padToggle, arpEditToggle;
    juce::TextButton xTargetButton { "X: Width" };
    kestrune::NameDisplay arpRateCaption, arpSummary, glideCaption, keytrackCaption;
    juce::Label hostState;
    TempoField tempoField;
    std::array<kestrune::PassiveLed, 5> lfoLights;
    kestrune::PassiveLed meter { true };
    DrawableBar bottomBar;
    std::unique_ptr<kestrune::ArpView> arpView;
    kestrune::PresetsToolbar presetsToolbar;
    kestrune::SliderXY pad;
    CustomMidiKeys keyboard;
    myToolTipWindow tooltips { this };
    KnobMenu knobMenu;
    juce::Component::SafePointer<juce::Component> outlined;
    bool focusMovedByKeys = false;

    // Released before the controls they act on (declared after them).
    std::array<std::unique_ptr<Attachments::SliderAttachment>, Param::count> sliderAttachments;
    std::array<std::unique_ptr<Attachments::ButtonAttachment>, Param::count> buttonAttachments;
    juce::OwnedArray<Attachments::ComboBoxAttachment> comboAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
