/*
 * Keeps tempo and meter as segment lists in time order, each beginning with a default segment at
 * zero. A tempo segment records its start both in seconds and in quarter notes, so a conversion
 * either way finds its segment by binary search and extends linearly at that segment's bpm.
 * positionAt chains ppqAt with the meter list to place the last bar line.
 */
#include "TempoMap.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double defaultBpm = 120.0;
}

TempoMap::TempoMap()
    : tempos { { 0.0, 0.0, defaultBpm } },
      meters { { 0.0, 4, 4 } }
{
}

TempoMap TempoMap::fromMidiFile (const juce::MidiFile& fileInTicks)
{
    TempoMap map;
    const auto ticksPerQuarter = fileInTicks.getTimeFormat();

    // Zero and the negative SMPTE formats give no ticks per quarter note, so the default map is
    // kept.
    if (ticksPerQuarter <= 0)
        return map;

    juce::MidiMessageSequence tempoEvents, meterEvents;
    fileInTicks.findAllTempoEvents (tempoEvents);
    fileInTicks.findAllTimeSigEvents (meterEvents);

    for (const auto* holder : tempoEvents)
    {
        const auto& message = holder->message;
        const auto ppq = message.getTimeStamp() / ticksPerQuarter;
        const auto secondsPerQuarter = message.getTempoSecondsPerQuarterNote();

        // A zero tempo would divide by zero when the bpm is worked out.
        if (secondsPerQuarter <= 0.0)
            continue;

        const auto& last = map.tempos.back();
        // The segment starts where the previous tempo reaches ppq. For example, from 0 s and ppq 0
        // at 120 bpm, an event at ppq 8 lands at 8 * 60 / 120 = 4 s, and 0.4 s per quarter gives
        // it 150 bpm.
        const auto seconds = last.startSeconds + (ppq - last.startPpq) * 60.0 / last.bpm;
        const TempoSegment segment { seconds, ppq, 60.0 / secondsPerQuarter };

        // A later event at the same position wins, as it does when the file is played.
        if (ppq <= last.startPpq)
            map.tempos.back() = { last.startSeconds, last.startPpq, segment.bpm };
        else
            map.tempos.push_back (segment);
    }

    for (const auto* holder : meterEvents)
    {
        int numerator = 4, denominator = 4;
        holder->message.getTimeSignatureInfo (numerator, denominator);

        if (numerator <= 0 || denominator <= 0)
            continue;

        const MeterSegment segment { holder->message.getTimeStamp() / ticksPerQuarter, numerator, denominator };

        // As with tempos, a change at the start of the last segment replaces it, such as one at
        // ppq 0 over the default 4/4.
        if (segment.startPpq <= map.meters.back().startPpq)
            map.meters.back() = { map.meters.back().startPpq, numerator, denominator };
        else
            map.meters.push_back (segment);
    }

    return map;
}

// The segments are in time order: a binary search keeps a long tempo map cheap per block.
const TempoMap::TempoSegment& TempoMap::tempoSegmentAt (double seconds) const
{
    // Searching from the second segment and stepping back one always lands on a real segment, the
    // first one for times before its start.
    const auto after = std::upper_bound (tempos.begin() + 1, tempos.end(), seconds,
                                         [] (double time, const TempoSegment& segment) { return time < segment.startSeconds; });
    return *(after - 1);
}

double TempoMap::secondsAtPpq (double ppq) const
{
    const auto after = std::upper_bound (tempos.begin() + 1, tempos.end(), ppq,
                                         [] (double position, const TempoSegment& segment) { return position < segment.startPpq; });
    const auto& segment = *(after - 1);
    return segment.startSeconds + (ppq - segment.startPpq) * 60.0 / segment.bpm;
}

double TempoMap::bpmAt (double seconds) const
{
    return tempoSegmentAt (seconds).bpm;
}

double TempoMap::ppqAt (double seconds) const
{
    const auto& segment = tempoSegmentAt (seconds);
    // Continuing the 150 bpm segment from 4 s and ppq 8, a time of 6 s gives 8 + 2 * 150 / 60 =
    // 13.
    return segment.startPpq + (seconds - segment.startSeconds) * segment.bpm / 60.0;
}

juce::AudioPlayHead::PositionInfo TempoMap::positionAt (double seconds) const
{
    const auto ppq = ppqAt (seconds);

    const auto* meter = &*(std::upper_bound (meters.begin() + 1, meters.end(), ppq,
                                             [] (double position, const MeterSegment& segment) { return position < segment.startPpq; })
                           - 1);

    // Meter changes are taken to fall on bar lines, as they do in practice.
    const auto barLengthPpq = meter->numerator * 4.0 / meter->denominator;
    // In 6/8 a bar is 6 * 4 / 8 = 3 quarters. At ppq 13 with the meter from ppq 8, one whole bar
    // has passed, so the last bar starts at ppq 11.
    const auto barsIntoMeter = std::floor ((ppq - meter->startPpq) / barLengthPpq);

    juce::AudioPlayHead::PositionInfo position;
    position.setIsPlaying (true);
    position.setTimeInSeconds (seconds);
    position.setBpm (bpmAt (seconds));
    position.setTimeSignature (juce::AudioPlayHead::TimeSignature { meter->numerator, meter->denominator });
    position.setPpqPosition (ppq);
    position.setPpqPositionOfLastBarStart (meter->startPpq + barsIntoMeter * barLengthPpq);
    return position;
}
