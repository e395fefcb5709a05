#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Tempo and time signatures of a MIDI file, so a render can tell the processor the musical
    position of every block as a host's transport would. */
class TempoMap
{
public:
    /** 120 bpm in 4/4 from the start. */
    TempoMap();

    /** Reads the tempo and time-signature events of a file whose timestamps are still in ticks.
        Files timed in SMPTE frames have no beats; they get the default 120 bpm in 4/4. */
    static TempoMap fromMidiFile (const juce::MidiFile& fileInTicks);

    /** Where the transport is, playing, at a time in seconds from the start. */
    juce::AudioPlayHead::PositionInfo positionAt (double seconds) const;

    double bpmAt (double seconds) const;

    /** The time in seconds of a position in quarter notes; with the default map, 120 bpm. */
    double secondsAtPpq (double ppq) const;
    double ppqAt (double seconds) const;

private:
    struct TempoSegment
    {
        double startSeconds;
        double startPpq;
        double bpm;
    };

    struct MeterSegment
    {
        double startPpq;
        int numerator;
        int denominator;
    };

    const TempoSegment& tempoSegmentAt (double seconds) const;

    std::vector<TempoSegment> tempos;
    std::vector<MeterSegment> meters;
};
