#pragma once

#include "TempoMap.h"

/** What a render plays: the events the instrument hears, in seconds, and the tempo map
    that gives the transport its musical position. */
struct RenderScore
{
    /** Every track merged in time order; meta events are left out (a host never sends them). */
    juce::MidiMessageSequence events;
    TempoMap tempo;

    /** Time of the last event in events, or 0 with none. */
    double lastEventSeconds = 0.0;

    /** Builds a score from a file whose timestamps are in ticks (as read or as built). */
    static RenderScore fromMidiFile (const juce::MidiFile& fileInTicks);
};
