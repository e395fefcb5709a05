/*
 * Builds and runs the synth's main window. The constructor places every control from the layout
 * tables, binds each control to its parameter through an attachment, and reads the colour, snap
 * and arp-view state from the stored settings before anything is coloured. updateDependents then
 * greys or hides controls that other parameters make moot. A timer reads the processor's published
 * atomics to drive the wave view, LFO lights, meter, host state and tempo, slowing down when
 * nothing moves or the window is hidden. Right-clicks go through the shared KnobMenu, the focus
 * order follows the rows as read, and the settings are written back on destruction.
 */
#include "MainWindow.h"

#include "ControlTables.h"
#include "SettingsFile.h"
#include "SnapSteps.h"
#include "XPadTargets.h"
#include "editor/look/Contrast.h"
#include "editor/views/BarPicture.h"
#include "engine/PlainSynthAudioProcessor.h"

namespace
{
using namespace controlTables;
using P = Param::Index;

// The timer interval used while the window is not on screen.
constexpr int idlePollMilliseconds = 250;
// The hover delay before a knob's value popup appears.
constexpr int popupHoverMilliseconds = 1400;
// The duration of the arp view's fade in and fade out.
constexpr int arpViewFadeMilliseconds = 2000;

/** The bottom bar's picture, softened once and made slightly transparent; shared by every window. */
juce::Image barPicture()
{
    // A function-local static, so the blur runs once on the first call and every window then gets
    // the same image.
    static const juce::Image picture = []
    {
        const auto sharp = kestrune::makeBarPicture();
        auto soft = sharp.createCopy();
        // A 3 × 3 Gaussian blur of radius 1 that reads from the sharp source into the copy, so it
        // never reads pixels that are already blurred.
        juce::ImageConvolutionKernel kernel (3);
        kernel.createGaussianBlur (1.0f);
        kernel.applyToImage (soft, sharp, soft.getBounds());
        soft.multiplyAllAlphas (0.9f);
        return soft;
    }();
    return picture;
}

juce::String parameterId (int index)
{
    // Looks up the parameter's id string in the shared table by its index.
    return parameterTable[static_cast<size_t> (index)].id;
}

juce::String parameterName (int index)
{
    // Trimmed, because names in the table can carry trailing spaces.
    return juce::String (parameterTable[static_cast<size_t> (index)].name).trim();
}

// Every repaint costs the host a frame; values are shown in steps the eye does not miss, so a
// light or meter that only trembles does not repaint 50 times a second.
float lightStep (float level)
{
    // Quantised to 1/64: 0.503 × 64 = 32.19, which rounds to 32 and gives 0.5, so the light does
    // not repaint for the difference.
    return std::round (level * 64.0f) / 64.0f;
}

float meterStep (float level)
{
    // The negated comparison also sends NaN and negative levels to 0.
    if (! (level > 1.0e-6f))
        return 0.0f;
    // 80 × log10 is four times the decibel value, so the level is rounded to quarter-decibels. For
    // 0.5: 80 × −0.30103 = −24.08, which rounds to −24 and gives 10^−0.3 ≈ 0.5012.
    const auto quarterDecibels = std::round (80.0f * std::log10 (level));
    return std::pow (10.0f, quarterDecibels / 80.0f);
}

// The last mod-wheel item of each menu column but the sixth.
constexpr std::array<int, 5> modWheelColumnEnds { 9, 17, 25, 32, 40 };

// Indexed by the arp mode modulo the six names in refreshArpSummary.
const juce::StringArray arpModeNames { "up", "down", "up&down", "down&up", "random", "chord" };
} // namespace

// The KnobMenu gets this window as its window, so its typing box becomes a child of this
// component.
MainWindow::MainWindow (PlainSynthAudioProcessor& p, StructSetting* settingsToUse)
    : processor (p), parameters (p.parameterTree), settings (settingsToUse), tempoField (p.internalBpm),
      presetsToolbar (p.presetManager, &p.undoManager), pad (&p.undoManager), keyboard (p.keyboardState),
      knobMenu (*this, &p.undoManager)
{
    // paint fills the whole area, so nothing behind the window needs to be drawn.
    setOpaque (true);
    setLookAndFeel (&looks.windowLook);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    // Without settings, the three states keep their defaults.
    if (settings != nullptr)
    {
        colourSchemeOn = (*settings)[Setting::colourScheme] == 1;
        snapOn = (*settings)[Setting::snap] == 1;
        arpEditOn = (*settings)[Setting::arpView] == 1;
    }

    // The backdrops are added first so that the controls added later lie above them.
    addAndMakeVisible (topBackground);
    topBackground.setBounds (controlTables::topBackground);
    addAndMakeVisible (waveView);
    waveView.setBounds (controlTables::waveView);
    addAndMakeVisible (arpBackdrop);
    arpBackdrop.setBounds (controlTables::arpBackdrop);

    // The order matters. Later steps dereference knobs and toggles made by earlier ones:
    // makeKtKnobs needs the knobs, buildArpeggiatorStrip runs updateDependents through its toggle,
    // and buildOutputAndDisplays reads the LFO knobs' bounds.
    buildTopStrip();
    buildKnobs();
    makeKtKnobs();
    buildToggles();
    buildOscillatorExtras();
    // The state is set without notification, and doSnapSettings is called directly instead.
    snapToggle.setToggleState (snapOn, juce::dontSendNotification);
    doSnapSettings();
    buildArpeggiatorStrip();
    buildOutputAndDisplays();
    buildPresetsToolbar();

    // The dependents are decided and coloured, then the displays are filled once before the timer
    // starts in followShowing.
    updateDependents();
    applyColourScheme();
    refreshDisplays();
    followShowing();
    // Runs after every child exists, so each child gets a place in the focus order.
    orderFocusAsRead();
    // Listening to all descendants lets mouseDown see clicks on labels and backdrops as well.
    addMouseListener (this, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    processor.presetManager.rescan();
}

MainWindow::~MainWindow()
{
    // The settings are written first, while the state members still hold their values.
    writeSettings();
    // The timer, async updates, focus listener and fade are stopped before any member they touch
    // is destroyed.
    stopTimer();
    cancelPendingUpdate();
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    removeMouseListener (this);
    juce::Desktop::getInstance().getAnimator().cancelAnimation (arpView.get(), false);

    // The attachments are released here, before the components they bind are destroyed with the
    // members, whatever the member order.
    comboAttachments.clear();
    for (auto& attachment : sliderAttachments)
        attachment.reset();
    for (auto& attachment : buttonAttachments)
        attachment.reset();

    // Looks are detached from the knobs, the toolbar and the window before the looks object they
    // point to is destroyed.
    for (auto& knobOfRow : knobs)
        if (knobOfRow != nullptr)
            knobOfRow->setLookAndFeel (nullptr);
    presetsToolbar.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

//==============================================================================
void MainWindow::buildTopStrip()
{
    // The colour toggle first: everything after it is coloured by its state.
    auto& theme = addPlainToggle ({}, "theme", themeToggle, controlTables::themeToggle, "Change Colours");
    // White when off and black when on.
    theme.setColour (juce::TextButton::buttonColourId, juce::Colours::white);
    theme.setColour (juce::TextButton::buttonOnColourId, juce::Colours::black);
    theme.setToggleState (colourSchemeOn, juce::dontSendNotification);
    theme.setTitle ("Colours");
    // Reads the new state and recolours the whole window.
    theme.onClick = [this]
    {
        colourSchemeOn = themeToggle.getToggleState();
        applyColourScheme();
    };

    makeSnapSwitch();

    // One caption and one combo box for each row of the table.
    for (const auto& row : comboRows())
        addParameterCombo (row);

    addAndMakeVisible (xTargetButton);
    xTargetButton.setBounds (controlTables::xTargetButton);
    xTargetButton.setComponentID ("xtarget");
    xTargetButton.setTitle ("X target");
    xTargetButton.getProperties().set (QuorrelLookAndFeel_V2::symbolTextProperty, true);
    xTargetButton.onClick = [this] { showXTargetMenu(); };

    addPlainToggle ("2D pad view", "padview", padToggle, controlTables::padToggle, {});
    padToggle.onClick = [this] { showPad (padToggle.getToggleState()); };
    // The pad starts hidden and disabled; showPad switches both together.
    addChildComponent (pad);
    pad.setBounds (controlTables::pad);
    pad.setComponentID ("pad");
    pad.setTitle ("2D pad");
    pad.setEnabled (false);
    // Set before setXTarget below, which returns early while this callback is empty.
    pad.targetCallback = [this] (int index) { pad.setTargetsFrom (parameters, index); };
    // Without settings, target 1 is used.
    setXTarget (settings != nullptr ? (*settings)[Setting::xPadTarget] : 1);
}

void MainWindow::makeSnapSwitch()
{
    // Coloured as every other switch, so that on reads as on and its text can be read.
    auto& snap = addPlainToggle (" snap to ST", "snap", snapToggle, controlTables::snapToggle, "Temporary snap the three Pitch knobs to integer values");
    // Stores the state and reapplies the steps to the three pitch knobs at once.
    snap.onClick = [this]
    {
        snapOn = snapToggle.getToggleState();
        doSnapSettings();
    };
}

void MainWindow::doSnapSettings()
{
    auto* modeParameter = parameters.getParameter (parameterId (P::md1));
    // If the parameter is missing, the mode is derived from 0.
    const auto mode = snapSteps::trackingMode (modeParameter != nullptr ? modeParameter->getValue() : 0.0f);
    auto* start = knob (P::ps1);
    auto* end = knob (P::pe1);
    auto* pitch = knob (P::qt1);
    // If any of the three knobs is missing, nothing is changed.
    if (start == nullptr || end == nullptr || pitch == nullptr)
        return;

    // Start and End share one step count, and Pitch has its own.
    const auto steps = snapSteps::stepsFor (snapOn, mode);
    snapSteps::setKnobSteps (*start, steps.startAndEnd);
    snapSteps::setKnobSteps (*end, steps.startAndEnd);
    snapSteps::setKnobSteps (*pitch, steps.pitch);

    // The stored values are rounded too, so each parameter lands on a step the knob can show.
    const auto round = [this] (P index, int count)
    {
        if (auto* parameter = parameters.getParameter (parameterId (index)))
            snapSteps::roundToSteps (*parameter, count);
    };
    round (P::ps1, steps.startAndEnd);
    round (P::pe1, steps.startAndEnd);
    round (P::qt1, steps.pitch);
}

void MainWindow::trackingModeChanged()
{
    if (auto* pitch = knob (P::qt1))
        if (auto* parameter = parameters.getParameter (parameterId (P::qt1)))
            pitch->setValue (parameter->getValue(), juce::sendNotificationSync);
    // The steps depend on the tracking mode, so they are derived again.
    doSnapSettings();
    // The Pitch knob's text takes the format of the new mode.
    triggerAsyncUpdate();
}

void MainWindow::handleAsyncUpdate()
{
    // Reformats the Pitch knob's text. Several triggers made before this runs merge into one call,
    // which also refreshes the arp summary.
    if (auto* pitch = knob (P::qt1))
        pitch->updateText();
    refreshArpSummary();
}

void MainWindow::makeKtKnobs()
{
    // The key-tracking target is also the key the keyboard marks.
    knob (P::keyxtrack)->onValueChange = [this] { targetKeyChanged(); };
    // Called once here, so the keyboard marks the key from the start.
    targetKeyChanged();
}

void MainWindow::targetKeyChanged()
{
    // The normalised value is converted to the parameter's range and truncated, so 60.7 becomes
    // key 60.
    if (auto* parameter = parameters.getParameter (parameterId (P::keyxtrack)))
        keyboard.setTargetKey (static_cast<int> (parameter->convertFrom0to1 (parameter->getValue())));
}

void MainWindow::showPad (bool show)
{
    // Visible and enabled together; updateDependents then works out the coverage again.
    pad.setVisible (show);
    pad.setEnabled (show);
    updateDependents();
}

void MainWindow::setXTarget (int targetNumber)
{
    // Nothing happens until buildTopStrip has set the callback.
    if (pad.targetCallback == nullptr)
        return;

    const auto target = xPadTargets::target (targetNumber);
    pad.targetCallback (target.parameter);
    xTargetButton.setButtonText (target.buttonText); // repaints only a changed text
}

void MainWindow::xTargetChosen (int targetNumber)
{
    // A menu dismissed without a choice leaves the target as it was.
    if (targetNumber == 0)
        return;

    // The choice is stored so the next window opens with the same target.
    setXTarget (targetNumber);
    if (settings != nullptr)
        (*settings)[Setting::xPadTarget] = targetNumber;
}

void MainWindow::showXTargetMenu()
{
    // The window's look draws the menu, in the display typeface for the targets' symbols.
    auto menu = xPadTargets::makeMenu();
    // The button's look draws the menu.
    menu.setLookAndFeel (&xTargetButton.getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&xTargetButton),
                        [window = SafePointer<MainWindow> (this)] (int result)
                        {
                            if (window != nullptr)
                                window->xTargetChosen (result);
                        });
}

void MainWindow::buildKnobs()
{
    for (const auto& row : knobRows())
    {
        const auto& r = row.bounds;
        // Each knob takes its row's rectangle and label height.
        addParameterKnob (row.index, r.getX(), r.getY(), r.getWidth(), r.getHeight(), row.labelHeight);
    }

    // These three knobs feed rules in updateDependents, so a change reruns them.
    for (auto index : { P::lfowave, P::bpfilter1, P::velocity1 })
        knob (index)->onValueChange = [this] { updateDependents(); };
}

void MainWindow::buildToggles()
{
    // Every table toggle reruns the dependency rules when clicked.
    for (const auto& row : toggleRows())
        addParameterToggle (row).onClick = [this] { updateDependents(); };
}

void MainWindow::buildOscillatorExtras()
{
    trackingMode.addItem ("off", 1);
    trackingMode.addItem ("ST", 2);
    trackingMode.addItem ("xP", 3);
    trackingMode.setTooltip ("Set pitch tracking mode of the modulator");
    trackingMode.setTitle (parameterName (P::md1));
    trackingMode.setComponentID (parameterId (P::md1));
    addAndMakeVisible (trackingMode);
    trackingMode.setBounds (controlTables::trackingModeSet);
    // The attachment is made only when the tree has the parameter.
    if (parameters.getParameter (parameterId (P::md1)) != nullptr)
        comboAttachments.add (new Attachments::ComboBoxAttachment (parameters, parameterId (P::md1), trackingMode));
    trackingMode.onChange = [this] { trackingModeChanged(); };

    trackingHelp.setTooltip ("The switch set the pitch tracking mode of the wave modulator. On 'off', even with zero 'Width', "
                             "there is still some modulation. To have a pure sine wave please turn ST on and set 'Width' at zero");
    trackingHelp.setTitle ("Help");
    addAndMakeVisible (trackingHelp);
    trackingHelp.setBounds (controlTables::trackingHelp);
}

void MainWindow::buildArpeggiatorStrip()
{
    arpRateCaption.setText ("rate", juce::dontSendNotification);
    addAndMakeVisible (arpRateCaption);
    arpRateCaption.setBounds (controlTables::arpRateCaption);

    addAndMakeVisible (arpSummary);
    arpSummary.setBounds (controlTables::arpSummary);

    // Centred, without a border, and allowed to shrink only to textSqueeze.
    hostState.setJustificationType (juce::Justification::centred);
    hostState.setTooltip ("The state of host sequencer");
    // Narrowed a little at most (the light scheme's bold is wider), never run into the next.
    hostState.setMinimumHorizontalScale (textSqueeze);
    hostState.setBorderSize ({});
    addAndMakeVisible (hostState);
    hostState.setBounds (controlTables::hostState);

    tempoField.setMinimumHorizontalScale (textSqueeze);
    tempoField.setBorderSize ({});
    addAndMakeVisible (tempoField);
    tempoField.setBounds (controlTables::tempoField);
    // A tempo edit is saved through the processor.
    tempoField.onTempoChanged = [this] { processor.saveSharedTempo(); };

    arpView = std::make_unique<kestrune::ArpView> (&parameters);
    addChildComponent (*arpView);
    arpView->setBounds (controlTables::arpView);
    // The summary follows its parameters from any source: the view, a load, the host.
    for (auto setting : { kestrune::ArpView::mode, kestrune::ArpView::rateMultiplier })
        arpView->getSlider (setting).onValueChange = [this] { triggerAsyncUpdate(); };
    // Each arp setting's slider opens the knob menu for parameter arpmode + setting. This relies
    // on the arp parameters being contiguous in Param in the same order as ArpView's settings.
    for (int setting = 0; setting < kestrune::ArpView::numSettings; ++setting)
    {
        auto& slider = arpView->getSlider (static_cast<kestrune::ArpView::Setting> (setting));
        slider.onMenuRequest = [this, &slider, setting]
        {
            if (auto* parameter = parameters.getParameter (parameterId (P::arpmode + setting)))
                knobMenu.showFor (slider, *parameter);
        };
    }

    addPlainToggle ("edit", "arpview", arpEditToggle, controlTables::arpEditToggle, "Show other arp/retrig parameters");
    arpEditToggle.onClick = [this]
    {
        // The view's state is stored and the view shown or hidden. The pad is closed as well, so
        // the pad and the view do not stay open together through this path.
        arpEditOn = arpEditToggle.getToggleState();
        showArpView (arpEditOn);
        refreshArpSummary();
        if (padToggle.getToggleState())
        {
            padToggle.setToggleState (false, juce::dontSendNotification);
            showPad (false);
        }
    };
    // sendNotificationSync runs onClick now. Since the window is not yet showing, showArpView sets
    // the view's visibility without a fade.
    arpEditToggle.setToggleState (arpEditOn, juce::sendNotificationSync);
    refreshArpSummary();
}

void MainWindow::buildOutputAndDisplays()
{
    // Each light is 8 × 8, placed 11 px right of its depth knob and centred on the LFO wave knob's
    // middle.
    for (size_t i = 0; i < lfoDepths.size(); ++i)
    {
        const auto depthBounds = knob (lfoDepths[i])->getBounds();
        const auto centreY = knob (P::lfowave)->getBounds().getCentreY();
        addAndMakeVisible (lfoLights[i]);
        lfoLights[i].setBounds (depthBounds.getRight() + 11, centreY - 4, 8, 8);
    }

    addAndMakeVisible (meter);
    meter.setBounds (controlTables::meter);

    // Drawn by a label: the top backdrop covers the window's own paint there.
    const auto gain = knob (P::volume1)->getBounds();
    keytrackCaption.setText ("keytrack", juce::dontSendNotification);
    keytrackCaption.setJustificationType (juce::Justification::bottomLeft);
    addAndMakeVisible (keytrackCaption);
    // A 50 × 11 caption just under the volume knob, starting 4 px to its left.
    keytrackCaption.setBounds (gain.getX() - 4, gain.getBottom(), 50, 11);

    glideCaption.setText ("Glide", juce::dontSendNotification);
    addAndMakeVisible (glideCaption);
    glideCaption.setBounds (controlTables::glideCaption);

    addAndMakeVisible (keyboard);
    keyboard.setBounds (controlTables::keyboard);
    keyboard.setComponentID ("keyboard");
    keyboard.setTitle ("Keyboard");

    bottomBar.setComponentID ("website");
    bottomBar.setImage (barPicture());
    // Disabled, so the bar takes no clicks.
    bottomBar.setEnabled (false);
    addAndMakeVisible (bottomBar);
    bottomBar.setBounds (controlTables::bottomBar);
}

void MainWindow::buildPresetsToolbar()
{
    presetsToolbar.setLookAndFeel (&looks.toolbarLook);
    addAndMakeVisible (presetsToolbar);
    presetsToolbar.setBounds (controlTables::presetsToolbar);
}

//==============================================================================
kestrune::SliderKnob& MainWindow::addParameterKnob (int index, int x, int y, int width, int height, int labelHeight)
{
    // Every per-control array is indexed by the parameter's index.
    const auto slot = static_cast<size_t> (index);
    // The old attachment goes before the knob is replaced, so it never outlives the slider it is
    // bound to.
    sliderAttachments[slot].reset();
    knobs[slot] = std::make_unique<kestrune::SliderKnob>();
    labels[slot] = std::make_unique<kestrune::NameDisplay>();
    labelHeights[slot] = labelHeight;

    auto& newKnob = *knobs[slot];
    auto& label = *labels[slot];
    const auto& rows = knobRows();
    const auto row = std::find_if (rows.begin(), rows.end(), [index] (const KnobRow& r) { return r.index == index; });
    // A parameter without a table row gets a row of its own, captioned with the parameter name.
    const auto rowOfKnob = row != rows.end() ? *row : KnobRow { static_cast<P> (index), {}, labelHeight, Caption::parameterName, "", "" };

    // A wide label reaches 12 px past the knob on each side.
    const auto widen = hasWideLabel (index) ? 12 : 0;
    label.setBounds (x - widen, y - labelHeight, width + 2 * widen, labelHeight);
    label.setText (captionOf (rowOfKnob), juce::dontSendNotification);
    label.setBorderSize ({});
    label.setMinimumHorizontalScale (0.5f); // the bold captions of the light scheme are wider
    addChildComponent (label);
    // A label of height 0 is hidden, and the sv1 label is always hidden.
    label.setVisible (labelHeight > 0 && index != P::sv1);

    // Vertical sliders sit 2 px higher than their row says.
    newKnob.setBounds (x, isVerticalSlider (index) ? y - 2 : y, width, height);
    newKnob.setComponentID (parameterId (index));
    newKnob.setTitle (parameterName (index));
    newKnob.setWantsKeyboardFocus (true);
    newKnob.setTextValueSuffix (rowOfKnob.suffix);
    newKnob.setTooltip (rowOfKnob.tooltip);
    // The slot is captured instead of the knob, and knobs[slot] is read at click time.
    newKnob.onMenuRequest = [this, slot]
    {
        if (auto* parameter = parameters.getParameter (parameterId (static_cast<int> (slot))))
            knobMenu.showFor (*knobs[slot], *parameter);
    };
    applyKnobStyle (newKnob, label, rowOfKnob);
    addAndMakeVisible (newKnob);

    if (auto* parameter = parameters.getParameter (parameterId (index)))
    {
        sliderAttachments[slot] = std::make_unique<Attachments::SliderAttachment> (parameters, parameterId (index), newKnob);
        // A double-click returns to the default value, converted to the knob's real units.
        newKnob.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));

        // The attachment shows the host's text; a parameter whose text is a bare number shows
        // it with one decimal here.
        if (parameterTable[static_cast<size_t> (index)].text == ParameterText::plain)
            newKnob.textFromValueFunction = nullptr;
    }
    // One decimal for every knob; it affects the text only where the slider formats the number
    // itself.
    newKnob.setNumDecimalPlacesToDisplay (1);
    return newKnob;
}

void MainWindow::applyKnobStyle (kestrune::SliderKnob& knobToStyle, kestrune::NameDisplay& label, const KnobRow& row)
{
    const auto index = static_cast<int> (row.index);
    // The value popup shows on hover after hoverDelay and is parented to the window.
    const auto showPopup = [&] (int hoverDelay) { knobToStyle.setPopupDisplayEnabled (true, true, this, hoverDelay); };
    knobToStyle.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);

    // Linear sliders have no text box. Every linear slider except sv1 gets the hover popup.
    if (isVerticalSlider (index) || isHorizontalSlider (index))
    {
        knobToStyle.setSliderStyle (isVerticalSlider (index) ? juce::Slider::LinearVertical : juce::Slider::LinearHorizontal);
        knobToStyle.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        if (index != P::sv1)
            showPopup (popupHoverMilliseconds);
        return;
    }

    knobToStyle.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);

    // LFO depth knobs show no text and take a 12 pt caption.
    if (isLfoDepth (index))
    {
        label.setFont (juce::Font (12.0f));
        knobToStyle.setTextBoxStyle (juce::Slider::NoTextBox, true, row.bounds.getWidth(), row.bounds.getHeight());
    }
    else if (index == P::arprate)
    {
        // The rate value stands to the right of the knob in 32 × 24.
        knobToStyle.setTextBoxStyle (juce::Slider::TextBoxRight, true, 32, 24);
    }
    else if (index == P::bpfilter1)
    {
        // Too low for a text below it: the filter type stands beside the knob.
        knobToStyle.setTextBoxStyle (juce::Slider::TextBoxRight, true, 30, row.bounds.getHeight());
        showPopup (popupHoverMilliseconds);
    }
    else if (isSpaceEffect (index) || index == P::volume1 || index == P::gliderate || index == P::keyxtrack || index == P::gainatkey)
    {
        knobToStyle.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        // keyxtrack and gainatkey wait 2000 ms before their popup; the other knobs of this group
        // wait the common delay or get no popup.
        if (index == P::delay || index == P::volume1 || index == P::gliderate)
            showPopup (popupHoverMilliseconds);
        else if (index == P::keyxtrack || index == P::gainatkey)
            showPopup (2000);
    }
    else
    {
        // The text box sits below the knob, as wide as the row and as high as its label.
        knobToStyle.setTextBoxStyle (juce::Slider::TextBoxBelow, true, row.bounds.getWidth(), row.labelHeight);
    }
}

kestrune::ClickToggle& MainWindow::addParameterToggle (const ToggleRow& row)
{
    const auto slot = static_cast<size_t> (row.index);
    buttonAttachments[slot].reset();
    toggles[slot] = std::make_unique<kestrune::ClickToggle> (row.textOn);
    auto& newToggle = *toggles[slot];

    newToggle.setButtonText (row.textOn);
    newToggle.setComponentID (parameterId (row.index));
    newToggle.setTitle (parameterName (row.index));
    newToggle.setTooltip (row.tooltip);
    auto bounds = row.bounds;
    // A width of 0 in the table means the toggle's best width for its height.
    if (bounds.getWidth() == 0)
        bounds.setWidth (newToggle.getBestWidthForHeight (bounds.getHeight()));
    newToggle.setBounds (bounds);
    addAndMakeVisible (newToggle);

    if (parameters.getParameter (parameterId (row.index)) != nullptr)
        buttonAttachments[slot] = std::make_unique<Attachments::ButtonAttachment> (parameters, parameterId (row.index), newToggle);
    return newToggle;
}

void MainWindow::addParameterCombo (const ComboRow& row)
{
    // The caption is owned by the captions array.
    auto* caption = captions.add (new kestrune::NameDisplay());
    caption->setText (row.caption, juce::dontSendNotification);
    caption->setBorderSize ({});
    addAndMakeVisible (caption);
    caption->setBounds (row.captionBounds);

    auto* box = combos.add (new juce::ComboBox (parameterId (row.index)));
    const auto& parameterRow = parameterTable[static_cast<size_t> (row.index)];
    // Item ids are the values plus one when the range starts at 0 (ids must be positive).
    for (auto value = static_cast<int> (parameterRow.min); value <= static_cast<int> (parameterRow.max); ++value)
    {
        // Mod-wheel items read exactly as the parameter names, trailing space and all.
        const auto text = row.index == P::mwtarget ? juce::String (parameterTable[static_cast<size_t> (value)].name) : juce::String (value);
        // Ids start at 1 whatever the minimum: a range of 0 to 44 maps value 0 to id 1 and value
        // 44 to id 45.
        const auto itemId = value - static_cast<int> (parameterRow.min) + 1;
        box->addItem (text, itemId);
        // The 45 mod-wheel targets open in six columns, one per group of the window.
        if (row.index == P::mwtarget && std::find (modWheelColumnEnds.begin(), modWheelColumnEnds.end(), itemId) != modWheelColumnEnds.end())
            box->getRootMenu()->addColumnBreak();
    }
    box->setComponentID (parameterId (row.index));
    box->setTitle (parameterName (row.index));
    box->setTooltip (row.tooltip);
    addAndMakeVisible (box);
    box->setBounds (row.bounds);

    if (parameters.getParameter (parameterId (row.index)) != nullptr)
        comboAttachments.add (new Attachments::ComboBoxAttachment (parameters, parameterId (row.index), *box));
}

kestrune::ClickToggle& MainWindow::addPlainToggle (const juce::String& text, const juce::String& id, kestrune::ClickToggle& target,
                                                   juce::Rectangle<int> bounds, const juce::String& tooltip)
{
    target.setBounds (bounds);
    target.setButtonText (text);
    target.setComponentID (id);
    // Without text, the id becomes the title, as for the theme toggle.
    target.setTitle (text.isNotEmpty() ? text.trim() : id);
    target.setTooltip (tooltip);
    addAndMakeVisible (target);
    return target;
}

//==============================================================================
void MainWindow::updateDependents()
{
    const auto isOn = [this] (P index) { return toggle (index)->getToggleState(); };
    // The rules below only grey what an overlay leaves free.
    disableCoveredControls();
    // The rule is ANDed with the current state, so these rules only ever disable controls further
    // and never re-enable a covered one.
    const auto enableIf = [] (juce::Component& control, bool rule) { control.setEnabled (rule && control.isEnabled()); };

    // The LFO counts as running when its wave knob is above 0.01.
    const auto lfoRunning = knob (P::lfowave)->getValue() > 0.01;
    for (auto depth : lfoDepths)
        enableIf (*knob (depth), lfoRunning);
    enableIf (*knob (P::lforate), lfoRunning);
    enableIf (*toggle (P::lfo2quantize), lfoRunning);

    const auto filterOn = knob (P::bpfilter1)->getValue() > 0.0;
    for (auto index : { P::qafilter1, P::envfilter1, P::fffilter1 })
        enableIf (*knob (index), filterOn);

    // Visibility is only changed when it differs from the delay knob's, so the frame area is not
    // repainted on every call.
    const auto effectsOn = isOn (P::fxon);
    if (knob (P::delay)->isVisible() != effectsOn)
    {
        for (auto index : spaceEffects)
        {
            knob (index)->setVisible (effectsOn);
            labels[static_cast<size_t> (index)]->setVisible (effectsOn);
        }
        toggle (P::fxsync)->setVisible (effectsOn);
        // The repainted area includes the frame's edges and the caption below it.
        repaint (spaceFrame.expanded (2, 14));
    }

    // sv1 is shown only while ss1 is on.
    knob (P::sv1)->setVisible (isOn (P::ss1));
    enableIf (*knob (P::nfhertz), isOn (P::nfon));
    enableIf (*knob (P::arprate), isOn (P::arpon));
    // The velocity pattern is enabled when the harmonics toggle is on or velocity1 is above 0.
    arpView->getSlider (kestrune::ArpView::velocityPattern)
        .setEnabled (isOn (P::velo2harmonics) || knob (P::velocity1)->getValue() > 0.0);

    for (const auto& row : toggleRows())
    {
        // A row with an empty textOff keeps the same text in both states.
        if (juce::String (row.textOff).isEmpty())
            continue;

        auto& rowToggle = *toggle (row.index);
        const juce::String text (rowToggle.getToggleState() ? row.textOn : row.textOff);
        if (rowToggle.getButtonText() != text)
        {
            rowToggle.setButtonText (text);
            // The swap toggle's arrow and its surroundings are drawn in paint, so that area is
            // repainted with the new text.
            if (row.index == P::lfo2quantize)
            {
                repaint (rowToggle.getBounds().expanded (12, 12));
                refreshSwapTargetColours();
            }
        }
    }
}

void MainWindow::showArpView (bool show)
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    // A hidden window switches the view at once; a shown one fades it over 2000 ms.
    if (! isShowing())
        arpView->setVisible (show);
    else if (show)
        animator.fadeIn (arpView.get(), arpViewFadeMilliseconds);
    else
        animator.fadeOut (arpView.get(), arpViewFadeMilliseconds);
    updateDependents();
}

void MainWindow::disableCoveredControls()
{
    // The view fades; what counts is whether it is meant to be open.
    std::vector<juce::Rectangle<int>> overlays;
    // arpEditOn is used instead of visibility because the view keeps its visibility while a fade
    // runs.
    if (arpEditOn)
        overlays.push_back (arpView->getBounds());
    if (pad.isVisible())
        overlays.push_back (pad.getBounds());

    const auto covered = [&overlays] (const juce::Component& control)
    {
        const auto area = control.getBounds();
        return std::any_of (overlays.begin(), overlays.end(), [&area] (const juce::Rectangle<int>& overlay)
                            {
                                const auto hidden = overlay.getIntersection (area);
                                // A control counts as covered when at least half its area is
                                // hidden. A 40 × 40 knob (1600) under a 20 × 40 overlap (800)
                                // gives 800 × 2 ≥ 1600, so it is covered.
                                return hidden.getWidth() * hidden.getHeight() * 2 >= area.getWidth() * area.getHeight();
                            });
    };

    // Every knob and toggle slot is set afresh to !covered, which is why updateDependents calls
    // this before its rules.
    for (size_t slot = 0; slot < knobs.size(); ++slot)
        for (auto* control : { static_cast<juce::Component*> (knobs[slot].get()), static_cast<juce::Component*> (toggles[slot].get()) })
            if (control != nullptr)
                control->setEnabled (! covered (*control));
}

void MainWindow::refreshArpSummary()
{
    const auto multiplier = static_cast<int> (processor.value (P::arpmult));
    // The mode is clamped to 0 or above and wrapped at six names, so 7 gives "down"; multiplier 2
    // with mode 2 reads "x2 : up&down".
    const auto mode = juce::jmax (0, static_cast<int> (processor.value (P::arpmode))) % arpModeNames.size();
    arpSummary.setText ("x" + juce::String (multiplier) + " : " + arpModeNames[mode], juce::dontSendNotification);
}

void MainWindow::refreshSwapTargetColours()
{
    auto& swap = *toggle (P::lfo2quantize);
    // The off colours take the on colours, so the swap toggle looks lit in both states.
    swap.setColour (juce::TextButton::buttonColourId, findColour (juce::TextButton::buttonOnColourId));
    swap.setColour (juce::TextButton::textColourOffId, findColour (juce::TextButton::textColourOnId));
}

//==============================================================================
juce::Font MainWindow::captionFont (int height) const
{
    // Bold only when colourSchemeOn is false and the height is 12 or 14.
    const auto bold = ! colourSchemeOn && (height == 12 || height == 14);
    return displayTypeface.font (static_cast<float> (height), bold);
}

void MainWindow::applyColourScheme()
{
    // The scheme is applied first, so every findColour below reads the new colours.
    looks.applyScheme (colourSchemeOn);
    const auto& palette = looks.palette();
    const auto labelColour = looks.windowLook.findColour (juce::Label::textColourId);

    for (int index = 0; index < Param::count; ++index)
    {
        const auto slot = static_cast<size_t> (index);
        if (auto* label = labels[slot].get())
        {
            label->setColour (juce::Label::textColourId, labelColour);
            // LFO depth labels keep the 12 pt font set in applyKnobStyle.
            if (! isLfoDepth (index))
            {
                // fffilter1 and nfhertz to volume2 use 14, horizontal sliders and space effects
                // use 12, and the rest use their own label height, never below 12; a label height
                // of 10 gives 12.
                const auto fixedHeight = index == P::fffilter1 || (index >= P::nfhertz && index <= P::volume2) ? 14
                                         : (isHorizontalSlider (index) || isSpaceEffect (index))         ? 12
                                                                                                          : labelHeights[slot];
                label->setFont (captionFont (juce::jmax (12, fixedHeight)));
            }
        }

        auto* knobOfRow = knobs[slot].get();
        if (knobOfRow == nullptr)
            continue;

        // Rotary knobs get the rotary look of the current scheme.
        if (knobOfRow->isRotary())
            knobOfRow->setLookAndFeel (&looks.rotaryLook());
        knobOfRow->setColour (juce::Slider::thumbColourId, palette[kestrune::Palette::defaultFill]);
        // A knob's background colour is set only where the looks give one for its index.
        if (const auto background = looks.knobBackground (index))
            knobOfRow->setColour (juce::Slider::backgroundColourId, *background);
    }

    for (auto* caption : { &arpRateCaption, &glideCaption, &arpSummary, &keytrackCaption })
    {
        caption->setBorderSize ({});
        caption->setFont (captionFont (12));
    }
    for (auto* caption : captions)
        caption->setFont (captionFont (12));
    tempoField.setFont (captionFont (12));
    hostState.setFont (captionFont (12));

    // A faint background whose shade depends on the scheme.
    tempoField.setColour (juce::Label::backgroundColourId, juce::Colour (colourSchemeOn ? 0x25aaaaaau : 0x25111111u));
    topBackground.setSchemeOn (colourSchemeOn);
    arpBackdrop.setColourSchemeOn (colourSchemeOn);
    arpBackdrop.repaint();
    waveView.requestRedraw();

    // Every child re-reads its colours from the looks (knobs rebuild their text boxes here).
    sendLookAndFeelChange();
    // The knobs' text boxes exist anew after the look change, so their fonts can only be set after
    // sendLookAndFeelChange.
    for (auto& knobOfRow : knobs)
        if (knobOfRow != nullptr)
            for (auto* child : knobOfRow->getChildren())
                if (auto* textBox = dynamic_cast<juce::Label*> (child))
                {
                    textBox->setFont (captionFont (12));
                    textBox->setMinimumHorizontalScale (0.5f);
                }

    // The swap colours are copied again from the new scheme's on colours.
    refreshSwapTargetColours();
    repaint();
    // The editor shows the window's background beside it where a host gave it another shape.
    if (auto* editor = getParentComponent())
        editor->repaint();
}

//==============================================================================
void MainWindow::timerCallback()
{
    // Asking whether the window is shown is a round trip to the display server: while it is,
    // ask a few times a second, not at every refresh.
    if (! onScreen || ++refreshesSinceShowingAsked >= refreshesPerShowingQuestion)
    {
        // Asked at every tick while off screen, and while shown only once every
        // refreshesPerShowingQuestion ticks.
        refreshesSinceShowingAsked = 0;
        onScreen = isShowing();
    }
    if (onScreen)
        quietRefreshes = refreshDisplays() ? 0 : quietRefreshes + 1;
    pickRefreshRate();
}

bool MainWindow::refreshDisplays()
{
    // The wave view reports whether its picture changed, and that starts the answer.
    auto moved = waveView.followInputs (kestrune::WaveView::readInputs ([this] (P index) { return processor.value (index); }));

    const auto playing = processor.publishedIsPlaying.load (std::memory_order_relaxed);
    // −1 stands for stopped, so a stop and a playing tempo always differ.
    const auto hostBpm = playing ? processor.publishedHostBpm.load (std::memory_order_relaxed) : -1.0f;
    // An empty text means the first call, which always sets it.
    if (hostBpm != shownHostBpm || hostState.getText().isEmpty())
    {
        moved = true;
        shownHostBpm = hostBpm;
        hostState.setText (playing ? "[Play: host BPM " + juce::String (hostBpm, 2) + "]" : juce::String ("[Stop: host BPM 'none']"),
                           juce::sendNotificationAsync);
    }

    const auto lfo = processor.lfoIndicatorValue.load (std::memory_order_relaxed);
    for (size_t i = 0; i < lfoDepths.size(); ++i)
    {
        // The LFO value in −1…1 is mapped to 0…1 and stepped: 0.3 gives 0.65, then round(41.6) =
        // 42, which is 0.65625. A depth of 0.001 or less keeps its light dark.
        const auto light = processor.value (lfoDepths[i]) > 0.001f ? lightStep ((1.0f + lfo) * 0.5f) : 0.0f;
        // Only a change in the stepped value counts as movement.
        moved = moved || light != shownLights[i];
        shownLights[i] = light;
        lfoLights[i].setValue (light);
    }

    const auto level = meterStep (processor.outputLevel.load (std::memory_order_relaxed));
    moved = moved || level != shownLevel;
    shownLevel = level;
    meter.setValue (level);

    const auto tempo = processor.internalBpm.load (std::memory_order_relaxed);
    // A tempo being typed is not overwritten.
    if (tempo != shownTempo && ! tempoField.isBeingEdited())
    {
        moved = true;
        shownTempo = tempo;
        tempoField.showTempo();
    }
    return moved;
}

void MainWindow::pickRefreshRate()
{
    // Not on screen: no refresh, only a rare look, because a host showing its window later
    // tells the window, not the components inside it. On screen with nothing moving for a
    // while (no sound, no LFO), a slower look is enough to catch the next movement.
    const auto interval = ! onScreen                                     ? idlePollMilliseconds
                          : quietRefreshes >= quietRefreshesBeforeSlowing ? quietRefreshMilliseconds
                                                                          : refreshMilliseconds;
    // The timer is restarted only when the interval differs, since startTimer also resets the
    // countdown.
    if (getTimerInterval() != interval)
    {
        // The toolbar's timer is restarted at its own interval, so its ticks start together with
        // the window's.
        startTimer (interval);
        // Restarted together, the toolbar's 60 ms ticks fall on refreshes: one wake-up for both.
        if (presetsToolbar.isTimerRunning())
            presetsToolbar.startTimer (presetsToolbar.getTimerInterval());
    }
}

void MainWindow::followShowing()
{
    // Starts at the fast rate again, as if something had just moved.
    onScreen = isShowing();
    quietRefreshes = 0;
    pickRefreshRate();
}

void MainWindow::visibilityChanged()
{
    // Called when the window's own visibility changes.
    followShowing();
}

void MainWindow::parentHierarchyChanged()
{
    // Called when the window is placed under another parent, which can change whether it shows.
    followShowing();
}

//==============================================================================
void MainWindow::paint (juce::Graphics& g)
{
    // The lights and the meter repaint 50 times a second: draw only what their areas touch.
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
    // The caption ink; the frame uses it at half alpha.
    const auto ink = findColour (juce::Label::textColourId);
    g.setFont (captionFont (12));

    const auto caption = [&g] (const juce::String& text, juce::Rectangle<int> area, juce::Justification justification)
    {
        // Text outside the area being repainted is skipped.
        if (g.clipRegionIntersects (area))
            g.drawText (text, area, justification, false);
    };

    // A 5 px rounded frame drawn only when its area is being repainted.
    if (g.clipRegionIntersects (spaceFrame.expanded (1)))
    {
        g.setColour (ink.withMultipliedAlpha (0.5f));
        g.drawRoundedRectangle (spaceFrame.toFloat(), 5.0f, 1.0f);
    }

    g.setColour (ink);
    // The caption below the frame, 30 px narrower than the frame.
    caption ("space effects", { spaceFrame.getX(), spaceFrame.getBottom() + 1, spaceFrame.getWidth() - 30, 12 }, juce::Justification::centred);

    const auto lfoCentre = knob (P::lfowave)->getBounds().getCentreY();
    // Each caption takes 12 px ending 10 px above the LFO wave knob's middle, starting at its
    // light.
    for (size_t i = 0; i < lfoDepths.size(); ++i)
        caption (lfoLightCaption (lfoDepths[i]), { lfoLights[i].getX(), lfoCentre - 10 - 12, 60, 12 }, juce::Justification::bottomLeft);

    // The Swap Target arrow points to the knob the LFO's second target is: Pitch or Width.
    const auto& swap = toggle (P::lfo2quantize)->getBounds();
    // When on, the tip is 5 px left of the toggle's centre; when off, 5 px right. For a centre of
    // 100 that is on, the tip is at 95 and the base at 99, spanning y ± 3 px, 6 px below the
    // toggle.
    const auto offset = toggle (P::lfo2quantize)->getToggleState() ? -5.0f : 5.0f;
    const auto tipX = static_cast<float> (swap.getCentreX()) + offset;
    const auto arrowY = static_cast<float> (swap.getBottom()) + 6.0f;
    juce::Path arrow;
    arrow.addTriangle (tipX, arrowY, tipX - offset * 0.8f, arrowY - 3.0f, tipX - offset * 0.8f, arrowY + 3.0f);
    if (g.clipRegionIntersects (arrow.getBounds().getSmallestIntegerContainer()))
        g.fillPath (arrow);

    const auto& notch = toggle (P::nfon)->getBounds();
    // The caption sits 9 px right of the notch toggle and ends 5 px above its top.
    caption ("notch filter", { notch.getRight() + 9, notch.getY() - 5 - 12, 80, 14 }, juce::Justification::bottomLeft);
}

void MainWindow::paintOverChildren (juce::Graphics& g)
{
    auto* focused = outlined.getComponent();
    // The outline is drawn only after focus moved by keys, and only around a focused control that
    // is showing.
    if (! focusMovedByKeys || focused == nullptr || ! focused->isShowing())
        return;

    // An outline in the scheme's accent, made to stand out from the window as a control's edge must.
    const auto area = getLocalArea (focused, focused->getLocalBounds()).toFloat().expanded (1.5f);
    // The colour comes from contrast::readableOn, given the background, the thumb colour and 3.0.
    g.setColour (kestrune::contrast::readableOn (findColour (juce::ResizableWindow::backgroundColourId),
                                                 findColour (juce::Slider::thumbColourId), 3.0));
    // 1.5 px wider on each side than the control, with a radius of 3.
    g.drawRoundedRectangle (area, 3.0f, 1.5f);
}

void MainWindow::globalFocusChanged (juce::Component* focused)
{
    const auto outline = [this] (juce::Component* c)
    {
        if (c != nullptr)
            repaint (getLocalArea (c, c->getLocalBounds()).expanded (4));
    };

    // The old outline's area is repainted, then the new one's; the 4 px margin covers the
    // expansion and the stroke.
    outline (outlined.getComponent());
    // Only controls inside this window are outlined.
    outlined = focused != nullptr && isParentOf (focused) ? focused : nullptr;
    outline (outlined.getComponent());
}

bool MainWindow::keyPressed (const juce::KeyPress&)
{
    // Reached by keys no control took, Tab among them, before the focus moves on.
    focusMovedByKeys = true;
    // Returns false so the key goes on and Tab still moves the focus.
    return false;
}

void MainWindow::mouseDown (const juce::MouseEvent& e)
{
    // A click leaves keyboard mode and repaints to remove any outline.
    if (std::exchange (focusMovedByKeys, false) && outlined != nullptr)
        repaint();

    auto* clicked = e.eventComponent;
    // The window itself, its backdrops, the wave view, any name label and any LED count as
    // background.
    const auto isBackground = clicked == this || clicked == &topBackground || clicked == &arpBackdrop || clicked == &waveView
                              || dynamic_cast<kestrune::NameDisplay*> (clicked) != nullptr
                              || dynamic_cast<kestrune::PassiveLed*> (clicked) != nullptr;
    // A popup click on the background opens the zoom menu there.
    if (e.mods.isPopupMenu() && isBackground)
        knobMenu.showZoom (*clicked);
}

void MainWindow::orderFocusAsRead()
{
    // Rows of the window by the controls' middles: the top strip, the row above the knobs, the
    // knobs, the switches under them, the LFO row, the arpeggiator strip, the output row with
    // the presets, the keyboard.
    static constexpr std::array<int, 8> rowEnds { 20, 66, 120, 150, 240, 285, 333, designHeight };
    // The row is the number of row ends at or below the middle: a middle of 19 is row 0, and a
    // middle of 20 is row 1.
    const auto rowOf = [] (const juce::Component& c)
    {
        const auto middle = c.getBounds().getCentreY();
        return (int) (std::upper_bound (rowEnds.begin(), rowEnds.end(), middle) - rowEnds.begin());
    };

    std::vector<juce::Component*> children (getChildren().begin(), getChildren().end());
    // A stable sort by row, then x, then y.
    std::stable_sort (children.begin(), children.end(), [&rowOf] (const juce::Component* a, const juce::Component* b)
                      { return std::make_tuple (rowOf (*a), a->getX(), a->getY()) < std::make_tuple (rowOf (*b), b->getX(), b->getY()); });

    // Numbered from 1, because 0 means no explicit order.
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->setExplicitFocusOrder (static_cast<int> (i) + 1);
}

//==============================================================================
void MainWindow::writeSettings()
{
    // Without settings, nothing is written.
    if (settings == nullptr)
        return;

    auto& values = *settings;
    // The width is stored together with the three switch states.
    values[Setting::windowWidth] = currentWidth;
    values[Setting::colourScheme] = colourSchemeOn ? 1 : 0;
    values[Setting::snap] = snapOn ? 1 : 0;
    values[Setting::arpView] = arpEditOn ? 1 : 0;
    // Saves the values, or reports a failure to save.
    settingsFile::saveOrReport (values);
}
