#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Far beyond any score; the file is read into memory whole. */
inline constexpr size_t maximumMidiFileBytes = 64 * 1024 * 1024;

/** Reads a standard MIDI file, keeping its timestamps in ticks. Returns false with a one-line
    error when the file is missing, not a regular file, larger than maximumMidiFileBytes, not
    a standard MIDI file, or damaged: a time division of 0, a track, meta event or system
    exclusive message whose length runs past its end, or a tempo of 0. */
bool loadMidiFile (const juce::File& file, juce::MidiFile& result, juce::String& error);
