#include "MidiFileLoading.h"

bool loadMidiFile (const juce::File& file, juce::MidiFile& result, juce::String& error)
{
    if (file.isDirectory())
    {
        error = file.getFullPathName() + " is a folder, not a MIDI file";
        return false;
    }

    if (! file.existsAsFile())
    {
        error = "cannot find input file " + file.getFullPathName();
        return false;
    }

    juce::FileInputStream stream (file);

    if (stream.failedToOpen())
    {
        error = "cannot read " + file.getFullPathName() + ": " + stream.getStatus().getErrorMessage();
        return false;
    }

    // A zero time format would divide by zero when ticks become seconds.
    if (! result.readFrom (stream, true) || result.getTimeFormat() == 0)
    {
        result.clear();
        error = file.getFullPathName() + " is not a standard MIDI file";
        return false;
    }

    return true;
}
