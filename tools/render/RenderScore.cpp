#include "RenderScore.h"

RenderScore RenderScore::fromMidiFile (const juce::MidiFile& fileInTicks)
{
    RenderScore score;
    score.tempo = TempoMap::fromMidiFile (fileInTicks);

    auto fileInSeconds = fileInTicks;
    fileInSeconds.convertTimestampTicksToSeconds();

    for (int track = 0; track < fileInSeconds.getNumTracks(); ++track)
        for (const auto* holder : *fileInSeconds.getTrack (track))
            if (! holder->message.isMetaEvent())
                score.events.addEvent (holder->message);

    if (score.events.getNumEvents() > 0)
        score.lastEventSeconds = score.events.getEndTime();

    return score;
}
