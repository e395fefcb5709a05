#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A pad progression of about sixteen seconds to audition the instrument without a MIDI file:
    five chords in D minor at 80 bpm whose common tones are held across the changes, with
    changing dynamics, ending on a chord whose top note is held on after it.
    Timestamps are in ticks (480 a quarter), with tempo and time-signature events, just as a
    file read from disk. */
juce::MidiFile createDemoProgression();
