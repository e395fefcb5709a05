/*
 * Loads a MIDI file from disk in stages, each of which can stop with a one-line error. Path checks
 * come first, then a size-bounded read into memory. Next the raw bytes go through
 * findMidiFileFault, and only then through the framework's reader. A last pass looks for tempo
 * events of zero. Any failure after the read empties result, so the caller never gets a partly
 * read file.
 */
#include "MidiFileLoading.h"

#include "MidiFileStructure.h"

#include "common/GuardedFile.h"

namespace
{
/** A tempo of 0 microseconds a quarter note would put every later event at the same time. */
juce::String findZeroTempo (const juce::MidiFile& file)
{
    // Collects the tempo events of every track; the first one that is zero or negative is
    // reported, with its tick.
    juce::MidiMessageSequence tempoEvents;
    file.findAllTempoEvents (tempoEvents);

    for (const auto* holder : tempoEvents)
        if (holder->message.getTempoSecondsPerQuarterNote() <= 0.0)
            return "has a tempo of 0 at tick " + juce::String (static_cast<juce::int64> (holder->message.getTimeStamp()));

    return {};
}
} // namespace

bool loadMidiFile (const juce::File& file, juce::MidiFile& result, juce::String& error)
{
    // Checked before existence, because a folder exists and would otherwise fail later with a less
    // helpful read error.
    if (file.isDirectory())
    {
        error = file.getFullPathName() + " is a folder, not a MIDI file";
        return false;
    }

    if (! file.exists())
    {
        error = "cannot find input file " + file.getFullPathName();
        return false;
    }

    juce::MemoryBlock data;

    // Fails for files over maximumMidiFileBytes as well; the helper's message is kept and given a
    // prefix.
    if (! guardedFile::readSmallRegularFile (file, maximumMidiFileBytes, data, error))
    {
        error = "cannot read input: " + error;
        return false;
    }

    // Structural faults are caught here because the framework's reader would accept part of a
    // damaged file.
    auto fault = findMidiFileFault (static_cast<const juce::uint8*> (data.getData()), data.getSize());

    if (fault.isEmpty())
    {
        // Reads straight from the block without copying it; the second argument of readFrom
        // creates note-offs matched to the note-ons.
        juce::MemoryInputStream stream (data, false);

        if (! result.readFrom (stream, true))
            fault = "is not a standard MIDI file";
        else
            fault = findZeroTempo (result);
    }

    if (fault.isNotEmpty())
    {
        // Cleared because readFrom may already have filled result before the zero tempo was found.
        result.clear();
        error = file.getFullPathName() + " " + fault;
        return false;
    }

    return true;
}
