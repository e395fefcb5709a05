#pragma once

#include "MainWindow.h"
#include "ProportionalBounds.h"
#include "StructSetting.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

class PlainSynthAudioProcessor;

/** The instrument's editor: a resizable shell holding the main window, which it scales as a
    whole. Every request to resize it, from the user's corner or from the host, goes through one
    constrainer that keeps the window's proportions and its width limits, and it never grows
    past the box its host gives it; a host that still gives it another shape gets the window as
    large as fits, centred, never cut off. */
class PlainSynthAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr float heightRatio = 0.48f;
    /** Three quarters of the design width: the smallest text is 9 pixels tall there. */
    static constexpr int minimumWidth = 603;
    static constexpr int maximumWidth = 1920;
    static constexpr int minimumHeight = 289;
    static constexpr int maximumHeight = 922; // 1920 in proportion, rounded as the constrainer rounds

    explicit PlainSynthAudioProcessorEditor (PlainSynthAudioProcessor&);
    ~PlainSynthAudioProcessorEditor() override;

    const StructSetting& getSettings() const noexcept { return settings; }
    MainWindow* getMainWindow() const noexcept { return mainWindow.get(); }

    /** The editor's height for a width, in proportion. */
    static int heightFor (int width) { return (int) ((float) width * heightRatio); }

    /** Asks for the window at this width, in proportion, through the constrainer (the host
        is asked too where it decides). */
    void setWindowWidth (int width);

    /** Where the main window lies in the editor and the scale it is drawn at: the largest that
        fits the editor's present size, centred. */
    static juce::AffineTransform fitting (int width, int height);

    /** How long a host may take to answer a size the editor chose itself with the size its
        window had before (a host whose window does not shrink does so); such an answer leaves
        the user's choice in place. */
    static constexpr juce::uint32 hostAnswerMilliseconds = 500;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    /** The bottom-right corner, which tells the editor while the user drags it. */
    class Corner : public juce::ResizableCornerComponent
    {
    public:
        Corner (PlainSynthAudioProcessorEditor&);
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

    private:
        PlainSynthAudioProcessorEditor& editor;
    };

    /** A size the host imposes that is not what the editor keeps: a stale answer to its own
        choice, or a box its proportions do not fit. */
    std::optional<juce::Rectangle<int>> sizeToKeepAgainstHost() const;
    void limitWidthToDisplay();
    void fitMainWindow();

    PlainSynthAudioProcessor& processor;
    ProportionalBounds proportions;
    StructSetting settings;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<Corner> corner;
    bool resizingItself = false;
    juce::Rectangle<int> ownChoice;
    juce::uint32 ownChoiceTime = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlainSynthAudioProcessorEditor)
};
