#pragma once

#include "MainWindow.h"
#include "StructSetting.h"

#include <juce_audio_processors/juce_audio_processors.h>

class PlainSynthAudioProcessor;

/** The instrument's editor: a resizable shell holding the main window, which it scales as a
    whole so that the window keeps its proportions at every width. */
class PlainSynthAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr float heightRatio = 0.48f;
    static constexpr int minimumWidth = 600;
    static constexpr int maximumWidth = 1920;
    static constexpr int minimumHeight = 288;
    static constexpr int maximumHeight = 921;

    explicit PlainSynthAudioProcessorEditor (PlainSynthAudioProcessor&);
    ~PlainSynthAudioProcessorEditor() override;

    const StructSetting& getSettings() const noexcept { return settings; }
    MainWindow* getMainWindow() const noexcept { return mainWindow.get(); }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void limitWidthToDisplay();
    void fitMainWindow();

    PlainSynthAudioProcessor& processor;
    StructSetting settings;
    std::unique_ptr<MainWindow> mainWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlainSynthAudioProcessorEditor)
};
