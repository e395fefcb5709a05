#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>

/** The on-screen keyboard: plays into the processor's keyboard state, shades the keys outside
    the playable range and the marked pitch classes, and shows the key-tracking target in red.

    It ends every note it started itself, and only those, when the mouse is released anywhere,
    when it loses keyboard focus and when it is destroyed, so no note is left hanging. A key
    already sounding (held by the host, say) is not started again, so never ended from here. */
class CustomMidiKeys : public juce::MidiKeyboardComponent
{
public:
    static constexpr int lowestNote = 24;
    static constexpr int highestNote = 110;
    static constexpr int initialTargetKey = 96;
    /** Keys outside lowestPlayable..highestPlayable are shaded. */
    static constexpr int lowestPlayable = 36;
    static constexpr int highestPlayable = 95;
    static constexpr float keyWidth = 15.16f;
    static constexpr int computerKeyBaseOctave = 5;

    explicit CustomMidiKeys (juce::MidiKeyboardState&);
    ~CustomMidiKeys() override;

    /** Takes a new key-tracking target. A note outside the keyboard's range, or the current
        target, changes nothing; otherwise the whole keyboard is repainted. */
    void setTargetKey (int note);
    int getTargetKey() const noexcept { return targetKey; }

    /** True for the pitch classes the keyboard shades (initially the black keys). */
    bool isMarked (int note) const noexcept { return markedPitchClasses[(size_t) ((note % 12 + 12) % 12)]; }

    /** The characters that play notes 0, 1, 2… above the base octave. */
    static const char* computerKeyRow() noexcept { return "awsedftgyhujkolp;"; }

    void paint (juce::Graphics&) override;
    bool keyStateChanged (bool isKeyDown) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusLost (FocusChangeType) override;

protected:
    bool mouseDownOnKey (int note, const juce::MouseEvent&) override;
    bool mouseDraggedToKey (int note, const juce::MouseEvent&) override;

    /** Whether a computer key is held now; the desktop's key state by default. */
    virtual bool isComputerKeyDown (const juce::KeyPress&) const;

private:
    /** A note already sounding, from the host or from this keyboard, is not started again:
        its note-off would end it for its owner too. */
    bool isAlreadyOn (int note) const;
    juce::RectangleList<float> keyShape (int note) const;
    juce::Rectangle<float> keyboardArea() const;
    void releaseComputerKeys();
    void releaseEveryOwnNote();

    juce::MidiKeyboardState& keyboardState;
    std::array<bool, 12> markedPitchClasses { false, true, false, true, false, false, true, false, true, false, true, false };
    int targetKey = initialTargetKey;
    std::array<bool, 128> computerKeyNotes {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomMidiKeys)
};
