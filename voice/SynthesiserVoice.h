#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace gin
{
/** A voice that can take a new note without restarting (legato) and that can be told to
    release quickly because its object is needed for another note. */
class SynthesiserVoice : public juce::MPESynthesiserVoice
{
public:
    /** Starts the voice's new note without restarting its oscillator. */
    virtual void legatoRetrigger() = 0;

    /** MIDI number of the last note set up, or -1 before the first. */
    virtual float lastNoteNumber() = 0;

    /** Gives the voice the note it plays from now on (the synthesiser's bookkeeping). */
    void setCurrentlyPlayingNote (juce::MPENote note) noexcept { currentlyPlayingNote = note; }

    /** Set by voice stealing and by a stop without tail-off: the release lasts 4 ms.
        Cleared when a note starts. A fast-killed voice no longer counts towards polyphony. */
    bool fastKill = false;
};
} // namespace gin
