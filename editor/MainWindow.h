#pragma once

#include "StructSetting.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PlainSynthAudioProcessor;

/** The editor's only child: every control of the instrument, laid out in a fixed design
    space and scaled as a whole by the editor. Writes the interface settings when it closes. */
class MainWindow : public juce::Component
{
public:
    static constexpr int designWidth = 804;
    static constexpr int designHeight = 385;

    MainWindow (PlainSynthAudioProcessor&, StructSetting*);
    ~MainWindow() override;

    /** The editor's width in pixels, kept up to date by the editor. */
    int currentWidth = designWidth;

    void paint (juce::Graphics&) override;

private:
    /** Takes the live state into the settings and writes the file. */
    void writeSettings();

    PlainSynthAudioProcessor& processor;
    StructSetting* settings;

    // The toggles these mirror come with the controls; until then they keep what was read.
    bool colourSchemeOn = true;
    bool snapOn = true;
    bool arpEditOn = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
