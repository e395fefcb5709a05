/*
 * Tests a MIDI keyboard widget that shades keys by range, mark and target, frames itself with an
 * outline, plays notes from the mouse and from computer keys, and ends only the notes it started.
 * TestKeys lets a test choose which computer keys count as held, and it can render either the full
 * drawing or only the framework's base drawing. expectShades compares the two at a point inside
 * one key by laying the expected shades over the base pixel. PlayingKeys puts the keyboard in a
 * headless window beside a focusable button while the host already holds note 40, and it logs
 * every note-off the shared keyboard state sends.
 */
#include "editor/MouseSimulator.h"
#include "editor/RepaintCounter.h"
#include "editor/widgets/HeadlessWindow.h"
#include "editor/widgets/CustomMidiKeys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>

namespace
{
/** The keyboard with the computer keys it sees held under the test's control, and the
    framework's own drawing reachable as a reference. */
class TestKeys : public CustomMidiKeys
{
public:
    using CustomMidiKeys::CustomMidiKeys;

    /** Holds or lets go of a computer key, then sends the key event through the window. */
    void setHeld (char key, bool isDown)
    {
        // The held set must change before the key event goes out, because the keyboard asks
        // isComputerKeyDown while handling that event.
        if (isDown)
            held.insert (key);
        else
            held.erase (key);

        // Needs the keyboard to sit on a desktop peer, as it does in PlayingKeys.
        getPeer()->handleKeyUpOrDown (isDown);
    }

    // Passing true paints only the base class, giving the reference the shades are laid over;
    // passing false runs the widget's own paint.
    juce::Image render (bool frameworkDrawingOnly)
    {
        juce::Image image (juce::Image::ARGB, getWidth(), getHeight(), true);
        juce::Graphics g (image);
        if (frameworkDrawingOnly)
            juce::MidiKeyboardComponent::paint (g);
        else
            paint (g);
        return image;
    }

protected:
    // Replaces the real keyboard query, so key state comes only from setHeld.
    bool isComputerKeyDown (const juce::KeyPress& key) const override { return held.count ((char) key.getKeyCode()) > 0; }

private:
    std::set<char> held;
};

constexpr int channel = 1;
// A note the host holds through every PlayingKeys case; it must stay on whatever the widget does.
constexpr int hostNote = 40;
// The shades the widget lays over keys, and the colour of its frame.
const juce::Colour outsideShade { 0x55111111 };
const juce::Colour markShade { 0x55002244 };
const juce::Colour targetShade { 0x55aa1111 };
const juce::Colour outline { 0xff111111 };

/** A point inside a key that no other key covers: a black key's middle, or a white key's
    lower part, below the black keys. */
juce::Point<int> insideKey (const CustomMidiKeys& keys, int note)
{
    const auto area = keys.getRectangleForKey (note);
    if (juce::MidiMessage::isMidiNoteBlack (note))
        return area.getCentre().toInt();
    // White keys are sampled 4 pixels above their bottom edge, below where the black keys reach.
    return { juce::roundToInt (area.getCentreX()), juce::roundToInt (area.getBottom()) - 4 };
}

/** Equal within two steps a channel: the renderer blends in 8-bit integers, the expectation
    in floating point. */
::testing::AssertionResult closeColours (juce::Colour actual, juce::Colour expected)
{
    // Channels 200 and 202 count as equal; 200 and 203 do not.
    const auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= 2; };
    if (near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
        && near (actual.getBlue(), expected.getBlue()) && near (actual.getAlpha(), expected.getAlpha()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.toDisplayString (true) << ", expected " << expected.toDisplayString (true);
}

struct CustomMidiKeysDrawing : ::testing::Test
{
    // Same size as the keyboard in PlayingKeys, so these drawings match the playing keyboard.
    CustomMidiKeysDrawing() { keys.setBounds (0, 0, 776, 29); }

    /** Checks that a key shows the framework's drawing with exactly the given shades on top. */
    void expectShades (int note, std::initializer_list<juce::Colour> shades)
    {
        const auto plain = keys.render (true);
        const auto drawn = keys.render (false);
        const auto at = insideKey (keys, note);

        // The base pixel has each shade composited over it in list order, so { outsideShade,
        // markShade } lays the mark over the range shade.
        auto expected = plain.getPixelAt (at.x, at.y);
        for (const auto shade : shades)
            expected = expected.overlaidWith (shade);

        EXPECT_TRUE (closeColours (drawn.getPixelAt (at.x, at.y), expected)) << "key " << note;
    }

    juce::MidiKeyboardState state;
    TestKeys keys { state };
};

TEST_F (CustomMidiKeysDrawing, ShadesKeysOutsideThePlayableRangeAndMarkedPitchClasses)
{
    struct Row
    {
        int note;
        std::initializer_list<juce::Colour> shades;
    };

    // Keys below 36 and above 95 carry the outside shade, while 36 to 95 carry none. Notes 34, 37,
    // 66 and 97 add the mark shade. With no target set, 96 carries the target shade over its
    // outside shade.
    for (const auto& row : { Row { 24, { outsideShade } }, Row { 34, { outsideShade, markShade } },
                             Row { 35, { outsideShade } }, Row { 36, {} }, Row { 37, { markShade } },
                             Row { 60, {} }, Row { 66, { markShade } }, Row { 95, {} },
                             Row { 96, { outsideShade, targetShade } }, Row { 97, { outsideShade, markShade } },
                             Row { 110, { outsideShade } } })
        expectShades (row.note, row.shades);
}

TEST_F (CustomMidiKeysDrawing, TargetKeyMovesTheRedShadeToItsKeyOnly)
{
    // Moving the target takes the target shade off 96, leaving only its outside shade, and puts it
    // on 60.
    keys.setTargetKey (60);
    EXPECT_EQ (keys.getTargetKey(), 60);

    expectShades (60, { targetShade });
    expectShades (96, { outsideShade });
    // The black keys beside the target keep their own look.
    expectShades (61, { markShade });
    expectShades (58, { markShade });
}

TEST_F (CustomMidiKeysDrawing, TargetOutsideTheKeyboardOrUnchangedIsIgnored)
{
    // take() is read after each setTargetKey, so each count covers that one call.
    auto& repaints = RepaintCounter::attachTo (keys);

    // Notes outside 24 to 110, and the current target itself, leave the target unchanged and cause
    // no repaint.
    for (const auto note : { 23, 111, -1, 128, CustomMidiKeys::initialTargetKey })
    {
        keys.setTargetKey (note);
        EXPECT_EQ (keys.getTargetKey(), CustomMidiKeys::initialTargetKey) << note;
        EXPECT_EQ (repaints.take(), 0) << note;
    }

    // Both end keys of the keyboard are accepted, each with exactly one repaint.
    for (const auto note : { 24, 110 })
    {
        keys.setTargetKey (note);
        EXPECT_EQ (keys.getTargetKey(), note);
        EXPECT_EQ (repaints.take(), 1) << note;
    }
}

TEST_F (CustomMidiKeysDrawing, OutlineFramesTheKeysJustOutsideTheirEnds)
{
    const auto drawn = keys.render (false);
    // The right edge of the highest key, where the outline's right side must show.
    const auto lastKeyEnd = juce::roundToInt (keys.getRectangleForKey (CustomMidiKeys::highestNote).getRight());

    // Row 14 is the middle of the 29-pixel height, and x = 0 lies just left of the first key.
    EXPECT_TRUE (closeColours (drawn.getPixelAt (0, 14), outline));
    EXPECT_TRUE (closeColours (drawn.getPixelAt (lastKeyEnd, 14), outline));
    // Vertically it lies two units outside, so the keys' top and bottom rows are not covered.
    const auto middleC = insideKey (keys, 60);
    EXPECT_FALSE (closeColours (drawn.getPixelAt (middleC.x, 0), outline));
    EXPECT_FALSE (closeColours (drawn.getPixelAt (middleC.x, 28), outline));
}

/** Records the note-offs the keyboard state sends towards the processor. */
struct NoteOffLog : juce::MidiKeyboardState::Listener
{
    void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override {}
    // Only note numbers are kept, so a test can check both which notes ended and how many times.
    void handleNoteOff (juce::MidiKeyboardState*, int, int note, float) override { notes.push_back (note); }

    std::vector<int> notes;
};

/** The keyboard in a window beside another control, holding the focus, while the host holds
    a note of its own. */
struct PlayingKeys
{
    PlayingKeys()
    {
        // The host's note goes on before the listener is added, so the log starts empty.
        state.noteOn (channel, hostNote, 0.8f);
        keys->setBounds (10, 20, 776, 29);
        window.addAndMakeVisible (*keys);
        otherControl.setBounds (10, 60, 80, 20);
        otherControl.setWantsKeyboardFocus (true);
        window.addAndMakeVisible (otherControl);
        // The keyboard holds the focus at the start of every case; EndsItsOwnNotesAndOnlyThose
        // asserts this before moving it away.
        keys->grabKeyboardFocus();
        state.addListener (&noteOffs);
    }

    // The listener is removed before members are destroyed, so note-offs sent by the keyboard's
    // own destruction at the end of a case are not logged. A case that destroys the keyboard
    // itself does so earlier, so those are logged.
    ~PlayingKeys() { state.removeListener (&noteOffs); }

    // Converts from keyboard to window coordinates, since the mouse simulator works on the window.
    juce::Point<int> pointOnKey (int note) { return window.getLocalPoint (keys.get(), insideKey (*keys, note)); }

    // Declared before keys, so the state outlives the keyboard that refers to it. keys is a
    // unique_ptr so that a case can destroy it mid-note.
    juce::MidiKeyboardState state;
    NoteOffLog noteOffs;
    HeadlessWindow window { 800, 100 };
    MouseSimulator mouse { window };
    std::unique_ptr<TestKeys> keys = std::make_unique<TestKeys> (state);
    juce::TextButton otherControl;
};

TEST (CustomMidiKeys, ComputerKeysPlayFromTheFifthOctave)
{
    PlayingKeys playing;
    auto& keys = *playing.keys;
    struct Row
    {
        char key;
        int note;
    };

    // Computer keys map from middle C: 'a' plays 60, 'w' 61, 'j' 71 and ';' 76; each held key's
    // note goes on, and letting go turns it off.
    for (const auto& row : { Row { 'a', 60 }, Row { 'w', 61 }, Row { 'j', 71 }, Row { ';', 76 } })
    {
        keys.setHeld (row.key, true);
        EXPECT_TRUE (playing.state.isNoteOn (channel, row.note)) << row.key;
        EXPECT_TRUE (keys.keyPressed (juce::KeyPress (row.key)));
        keys.setHeld (row.key, false);
        EXPECT_FALSE (playing.state.isNoteOn (channel, row.note)) << row.key;
    }

    // An unmapped key, and a mapped key with the command modifier, are reported as not handled.
    EXPECT_FALSE (keys.keyPressed (juce::KeyPress ('z')));
    EXPECT_FALSE (keys.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0)));
}

TEST (CustomMidiKeys, WholeRangeFitsWithoutScrolling)
{
    PlayingKeys playing;
    const auto lastKeyEnd = playing.keys->getRectangleForKey (CustomMidiKeys::highestNote).getRight();
    // The last key ends within the width, so every key is in view at once.
    EXPECT_LE (lastKeyEnd, (float) playing.keys->getWidth());

    struct Row
    {
        float x;
        int note;
    };

    // Pressed on the lower part of the white keys at both ends.
    for (const auto& row : { Row { 1.0f, 24 }, Row { lastKeyEnd - 2.0f, 110 } })
    {
        // y = 25 is low on the 29-pixel keys, below the black keys; x = 1 hits 24, and lastKeyEnd
        // - 2 hits 110.
        const auto point = playing.window.getLocalPoint (playing.keys.get(), juce::Point<float> (row.x, 25.0f)).toInt();
        playing.mouse.press (point);
        EXPECT_TRUE (playing.state.isNoteOn (channel, row.note)) << row.x;
        playing.mouse.release (point);
        EXPECT_FALSE (playing.state.isNoteOn (channel, row.note)) << row.x;
    }
}

TEST (CustomMidiKeys, EndsItsOwnNotesAndOnlyThose)
{
    constexpr int mouseNote = 50;
    constexpr int keyANote = 60;

    struct Row
    {
        const char* what;
        std::function<void (PlayingKeys&)> start, leave;
        int note;
    };

    const auto pressMouse = [] (PlayingKeys& p) { p.mouse.press (p.pointOnKey (mouseNote)); };
    const auto holdA = [] (PlayingKeys& p) { p.keys->setHeld ('a', true); };
    const auto releaseOnKey = [] (PlayingKeys& p) { p.mouse.release (p.pointOnKey (mouseNote)); };
    const auto releaseOutside = [] (PlayingKeys& p) { p.mouse.release ({ 400, 90 }); };
    const auto letGoOfA = [] (PlayingKeys& p) { p.keys->setHeld ('a', false); };
    const auto focusOtherControl = [] (PlayingKeys& p) { p.otherControl.grabKeyboardFocus(); };
    const auto deactivateWindow = [] (PlayingKeys& p) { p.window.deactivate(); };
    const auto destroy = [] (PlayingKeys& p) { p.keys.reset(); };

    // Each row starts a note one way and leaves it another. Afterwards exactly one note-off, for
    // that note, must have been sent, and the host's note 40 must still be on.
    for (const auto& row : { Row { "mouse released on the key", pressMouse, releaseOnKey, mouseNote },
                             Row { "mouse released outside", pressMouse, releaseOutside, mouseNote },
                             Row { "mouse held, focus to another control", pressMouse, focusOtherControl, mouseNote },
                             Row { "mouse held, window deactivated", pressMouse, deactivateWindow, mouseNote },
                             Row { "mouse held, keyboard destroyed", pressMouse, destroy, mouseNote },
                             Row { "key let go", holdA, letGoOfA, keyANote },
                             Row { "key held, focus to another control", holdA, focusOtherControl, keyANote },
                             Row { "key held, window deactivated", holdA, deactivateWindow, keyANote },
                             Row { "key held, keyboard destroyed", holdA, destroy, keyANote } })
    {
        // A fresh keyboard for each row, so no note or focus carries over from the previous row.
        PlayingKeys playing;
        ASSERT_TRUE (playing.keys->hasKeyboardFocus (false)) << row.what;

        row.start (playing);
        EXPECT_TRUE (playing.state.isNoteOn (channel, row.note)) << row.what;

        row.leave (playing);
        EXPECT_FALSE (playing.state.isNoteOn (channel, row.note)) << row.what;
        EXPECT_TRUE (playing.state.isNoteOn (channel, hostNote)) << row.what;
        EXPECT_EQ (playing.noteOffs.notes, std::vector<int> { row.note }) << row.what;
    }
}

TEST (CustomMidiKeys, LeavesNotesTheHostHoldsAlone)
{
    struct Row
    {
        const char* what;
        std::function<void (PlayingKeys&)> start, leave;
    };

    // Key A plays note 60, which the host holds here.
    const auto hostNoteOnA = 60;
    const auto pressHostKey = [] (PlayingKeys& p) { p.mouse.press (p.pointOnKey (hostNote)); };
    const auto releaseHostKey = [] (PlayingKeys& p) { p.mouse.release (p.pointOnKey (hostNote)); };
    const auto holdA = [] (PlayingKeys& p) { p.keys->setHeld ('a', true); };
    const auto letGoOfA = [] (PlayingKeys& p) { p.keys->setHeld ('a', false); };
    const auto destroy = [] (PlayingKeys& p) { p.keys.reset(); };

    // The host holds both 40 and 60. Pressing 40 or holding 'a' (60), then letting go or
    // destroying the keyboard, must send no note-off, since the widget did not start those notes.
    for (const auto& row : { Row { "mouse on the host's key", pressHostKey, releaseHostKey },
                             Row { "mouse on the host's key, destroyed", pressHostKey, destroy },
                             Row { "computer key of the host's note", holdA, letGoOfA },
                             Row { "computer key of the host's note, destroyed", holdA, destroy } })
    {
        PlayingKeys playing;
        playing.state.noteOn (channel, hostNoteOnA, 0.8f);

        row.start (playing);
        row.leave (playing);
        EXPECT_TRUE (playing.state.isNoteOn (channel, hostNote)) << row.what;
        EXPECT_TRUE (playing.state.isNoteOn (channel, hostNoteOnA)) << row.what;
        EXPECT_TRUE (playing.noteOffs.notes.empty()) << row.what;
    }
}

TEST (CustomMidiKeys, DraggingAcrossAHostKeyKeepsTheOwnNoteUntilTheNextFreeKey)
{
    PlayingKeys playing;
    const auto start = playing.pointOnKey (hostNote - 1);
    playing.mouse.press (start);
    ASSERT_TRUE (playing.state.isNoteOn (channel, hostNote - 1));

    // Calls mouseDrag directly with a left-button event placed in keyboard coordinates.
    const auto drag = [&playing] (int note)
    {
        const auto local = insideKey (*playing.keys, note).toFloat();
        playing.keys->mouseDrag (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), local,
                                                   juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                   playing.keys.get(), playing.keys.get(), juce::Time::getCurrentTime(),
                                                   local, juce::Time::getCurrentTime(), 1, false));
    };

    // Dragging onto 40, which the host holds, keeps 39 sounding. Reaching the free key 41 ends 39
    // and starts 41, and 40 stays on throughout.
    drag (hostNote);
    EXPECT_TRUE (playing.state.isNoteOn (channel, hostNote - 1));
    drag (hostNote + 1);
    EXPECT_FALSE (playing.state.isNoteOn (channel, hostNote - 1));
    EXPECT_TRUE (playing.state.isNoteOn (channel, hostNote + 1));
    EXPECT_TRUE (playing.state.isNoteOn (channel, hostNote));

    // Releasing ends only the widget's own note 41.
    playing.mouse.release (start);
    EXPECT_FALSE (playing.state.isNoteOn (channel, hostNote + 1));
    EXPECT_TRUE (playing.state.isNoteOn (channel, hostNote));
}
} // namespace
