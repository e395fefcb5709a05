#pragma once

#include <juce_core/juce_core.h>

/** Walks a standard MIDI file's chunks and events as the format lays them out and returns the
    first fault, as the end of a sentence about the file ("has a track 2 whose length runs past
    the end of the file"), or an empty text. The framework's reader would stop a track at such
    a fault and carry on, so a damaged file would render part of its notes and report success.
    A file wrapped in a RIFF header is left to the framework's reader. */
juce::String findMidiFileFault (const juce::uint8* data, size_t size);
