/*
 * Builds a one-track MIDI file of a pad progression in memory, with the same shape as a file read
 * from disk. The chord table gives each change its start tick, base velocity and five notes. The
 * builder walks the table while keeping the set of notes still sounding, so a note shared by two
 * chords is never retriggered. After the loop it adds the held top note, the closing note-offs and
 * the end of the track, then pairs the note-ons with their note-offs.
 */
#include "DemoProgression.h"

#include <array>
#include <set>

namespace
{
constexpr int ticksPerQuarter = 480;
constexpr int ticksPerBar = 4 * ticksPerQuarter;
constexpr int channel = 1;

// One change: its notes start at startTick, and velocity is the base that each voice's accent is
// added to.
struct Chord
{
    int startTick;
    int velocity;
    std::array<int, 5> notes;   // bass first, then the upper voices from low to high
};

// Dm9, Bbmaj9, Gm9, A7sus4 resolving to A7 halfway through its bar, Dm(add9).
constexpr std::array<Chord, 6> chords { {
    { 0 * ticksPerBar,                      72, { 38, 53, 57, 60, 64 } },
    { 1 * ticksPerBar,                      82, { 34, 53, 57, 60, 62 } },
    { 2 * ticksPerBar,                      96, { 31, 53, 57, 58, 62 } },
    { 3 * ticksPerBar,                      86, { 33, 52, 55, 57, 62 } },
    { 3 * ticksPerBar + 2 * ticksPerQuarter, 74, { 33, 52, 55, 57, 61 } },
    { 4 * ticksPerBar,                      64, { 38, 53, 57, 62, 64 } },
} };

// The bass speaks a little louder, the inner voices softer, the top voice sings.
constexpr std::array<int, 5> voiceAccent { 8, -10, -4, -6, 4 };

// The last chord starts at tick 7680 and ends three quarters later, at 9120.
constexpr int finalChordEnd = 4 * ticksPerBar + 3 * ticksPerQuarter;
constexpr int heldNote = 69;
constexpr int heldNoteVelocity = 78;
// The held note ends a quarter into the sixth bar, at tick 10080; at 80 bpm, 21 quarters of 0.75 s
// each make 15.75 s.
constexpr int heldNoteEnd = 5 * ticksPerBar + 1 * ticksPerQuarter;

// Clamped to 1..127 so that an accent can never turn a note-on into a zero-velocity note-off; for
// example, the third chord's bass plays at 96 + 8 = 104 and its top voice at 96 + 4 = 100.
juce::uint8 velocityFor (const Chord& chord, size_t voice)
{
    return static_cast<juce::uint8> (juce::jlimit (1, 127, chord.velocity + voiceAccent[voice]));
}

// The timestamp is set here, so callers pass messages built at time 0.
void addAt (juce::MidiMessageSequence& track, juce::MidiMessage message, int tick)
{
    message.setTimeStamp (tick);
    track.addEvent (message);
}
} // namespace

juce::MidiFile createDemoProgression()
{
    juce::MidiMessageSequence track;
    addAt (track, juce::MidiMessage::textMetaEvent (3, "Tarnowick demo"), 0);
    addAt (track, juce::MidiMessage::tempoMetaEvent (750000), 0); // 80 bpm
    addAt (track, juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0);

    // Notes held over from the previous chord, whose note-offs are still owed.
    std::set<int> sounding;

    for (const auto& chord : chords)
    {
        // Going from the first chord to the second, 53, 57 and 60 carry on, 38 and 64 get
        // note-offs, and 34 and 62 get note-ons, all at tick 1920.
        const std::set<int> next (chord.notes.begin(), chord.notes.end());

        // Notes the chords share keep sounding; the others let go as the new ones start.
        for (const auto note : sounding)
            if (next.count (note) == 0)
                addAt (track, juce::MidiMessage::noteOff (channel, note), chord.startTick);

        // Carried-over notes keep their earlier velocity, because only notes not already sounding
        // get a note-on.
        for (size_t voice = 0; voice < chord.notes.size(); ++voice)
            if (sounding.count (chord.notes[voice]) == 0)
                addAt (track, juce::MidiMessage::noteOn (channel, chord.notes[voice], velocityFor (chord, voice)), chord.startTick);

        // For the first chord the set is empty, so all five of its notes start.
        sounding = next;
    }

    // Starts together with the final chord but is not one of its notes, so the chord's note-offs
    // below leave it ringing until heldNoteEnd.
    addAt (track, juce::MidiMessage::noteOn (channel, heldNote, static_cast<juce::uint8> (heldNoteVelocity)), chords.back().startTick);

    for (const auto note : sounding)
        addAt (track, juce::MidiMessage::noteOff (channel, note), finalChordEnd);

    addAt (track, juce::MidiMessage::noteOff (channel, heldNote), heldNoteEnd);
    addAt (track, juce::MidiMessage::endOfTrack(), heldNoteEnd);
    // Links each note-on to its note-off inside the sequence, as a file read from disk would have.
    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    file.addTrack (track);
    return file;
}
