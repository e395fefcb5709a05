#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Reads a standard MIDI file, keeping its timestamps in ticks. Returns false with a one-line
    error when the file is missing, unreadable or not a standard MIDI file. */
bool loadMidiFile (const juce::File& file, juce::MidiFile& result, juce::String& error);
