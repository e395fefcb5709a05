/*
 * Extends the framework keyboard by painting shading for out-of-range keys, marked keys and the
 * target key over the stock drawing, and by turning the computer key row into notes itself. It
 * refuses to start any note already on in the shared keyboard state. Computer-key notes are
 * recorded in computerKeyNotes, indexed by note number, so releaseComputerKeys ends exactly those.
 * releaseEveryOwnNote also ends the mouse's notes and runs on focus loss and in the destructor.
 */
#include "CustomMidiKeys.h"

namespace
{
const juce::Colour outsideRangeShade { 0x55111111 };
const juce::Colour markShade { 0x55002244 };
const juce::Colour outlineColour { 0xff111111 };
const juce::Colour targetShade { 0x55aa1111 };
constexpr float outlineThickness = 2.0f;
} // namespace

CustomMidiKeys::CustomMidiKeys (juce::MidiKeyboardState& stateToPlay)
    : juce::MidiKeyboardComponent (stateToPlay, horizontalKeyboard), keyboardState (stateToPlay)
{
    setScrollButtonsVisible (false);
    setAvailableRange (lowestNote, highestNote);
    setLowestVisibleKey (lowestNote);
    setKeyWidth (keyWidth);

    // The computer keys are followed here rather than by the framework, so that the key state
    // they are read from can be replaced (isComputerKeyDown) and their notes are ours to end.
    clearKeyMappings();
}

CustomMidiKeys::~CustomMidiKeys()
{
    releaseEveryOwnNote();
}

void CustomMidiKeys::setTargetKey (int note)
{
    if (note < getRangeStart() || note > getRangeEnd() || note == targetKey)
        return;

    targetKey = note;
    repaint();
}

void CustomMidiKeys::paint (juce::Graphics& g)
{
    juce::MidiKeyboardComponent::paint (g);

    // The shades stack: a marked key outside the playable range gets both translucent fills, so it
    // draws darker than either one alone.
    for (int note = getRangeStart(); note <= getRangeEnd(); ++note)
    {
        if (note < lowestPlayable || note > highestPlayable)
        {
            g.setColour (outsideRangeShade);
            g.fillRectList (keyShape (note));
        }

        if (isMarked (note))
        {
            g.setColour (markShade);
            g.fillRectList (keyShape (note));
        }
    }

    g.setColour (outlineColour);
    g.drawRect (keyboardArea().expanded (1.0f, 2.0f), outlineThickness);

    // Filled after the other shades so the target's tint lies on top of them.
    g.setColour (targetShade);
    g.fillRectList (keyShape (targetKey));
}

juce::RectangleList<float> CustomMidiKeys::keyShape (int note) const
{
    juce::RectangleList<float> shape (getRectangleForKey (note));

    // A white key's area runs under its black neighbours, which keep their own shade.
    if (! juce::MidiMessage::isMidiNoteBlack (note))
        for (const auto neighbour : { note - 1, note + 1 })
            if (neighbour >= getRangeStart() && neighbour <= getRangeEnd() && juce::MidiMessage::isMidiNoteBlack (neighbour))
                shape.subtract (getRectangleForKey (neighbour));

    return shape;
}

juce::Rectangle<float> CustomMidiKeys::keyboardArea() const
{
    // The union of the first and last keys' rectangles spans the whole horizontal keyboard.
    return getRectangleForKey (getRangeStart()).getUnion (getRectangleForKey (getRangeEnd()));
}

bool CustomMidiKeys::keyStateChanged (bool)
{
    const auto* row = computerKeyRow();
    bool used = false;

    // The row string ends at its terminating zero. Offset n maps to note 12 * 5 + n, so the first
    // character plays 60 and the seventeenth plays 76.
    for (int offset = 0; row[offset] != 0; ++offset)
    {
        const auto note = 12 * computerKeyBaseOctave + offset;
        const auto isDown = isComputerKeyDown (juce::KeyPress (row[offset]));

        // Nothing is done when a key's state matches what was recorded. A newly pressed key whose
        // note is already on, from the host or the mouse, is skipped without being recorded, so
        // its later release sends no note-off.
        if (isDown == computerKeyNotes[(size_t) note] || (isDown && isAlreadyOn (note)))
            continue;

        computerKeyNotes[(size_t) note] = isDown;
        if (isDown)
            keyboardState.noteOn (getMidiChannel(), note, 1.0f);
        else
            keyboardState.noteOff (getMidiChannel(), note, 0.0f);
        used = true;
    }

    return used;
}

bool CustomMidiKeys::mouseDownOnKey (int note, const juce::MouseEvent&)
{
    // Returning false makes the framework leave an already sounding note alone, rather than start
    // it and later end it.
    return ! isAlreadyOn (note);
}

bool CustomMidiKeys::mouseDraggedToKey (int note, const juce::MouseEvent&)
{
    return ! isAlreadyOn (note);
}

bool CustomMidiKeys::isAlreadyOn (int note) const
{
    return keyboardState.isNoteOn (getMidiChannel(), note);
}

bool CustomMidiKeys::keyPressed (const juce::KeyPress& key)
{
    // Claims each key of the note row so it goes no further. The notes themselves come from
    // keyStateChanged.
    for (const auto* character = computerKeyRow(); *character != 0; ++character)
        if (key == juce::KeyPress (*character))
            return true;

    return false;
}

void CustomMidiKeys::focusLost (FocusChangeType)
{
    releaseEveryOwnNote();
}

bool CustomMidiKeys::isComputerKeyDown (const juce::KeyPress& key) const
{
    return key.isCurrentlyDown();
}

void CustomMidiKeys::releaseComputerKeys()
{
    for (size_t note = 0; note < computerKeyNotes.size(); ++note)
    {
        if (computerKeyNotes[note])
            keyboardState.noteOff (getMidiChannel(), (int) note, 0.0f);
        computerKeyNotes[note] = false;
    }
}

void CustomMidiKeys::releaseEveryOwnNote()
{
    // The framework's focus handling is its one way to end the notes the mouse holds.
    juce::MidiKeyboardComponent::focusLost (focusChangedDirectly);
    releaseComputerKeys();
}
