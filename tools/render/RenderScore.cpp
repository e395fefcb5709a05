#include "RenderScore.h"

#include <algorithm>

RenderScore RenderScore::fromMidiFile (const juce::MidiFile& fileInTicks)
{
    RenderScore score;
    score.tempo = TempoMap::fromMidiFile (fileInTicks);

    // Converted through the tempo map: a binary search per event, where converting the file
    // itself walks every tempo change for every event.
    const auto timeFormat = static_cast<int> (fileInTicks.getTimeFormat());
    const auto ticksPerSecondSmpte = static_cast<double> (-(timeFormat >> 8) * (timeFormat & 0xff));
    juce::Array<juce::MidiMessage> messages;

    for (int track = 0; track < fileInTicks.getNumTracks(); ++track)
    {
        for (const auto* holder : *fileInTicks.getTrack (track))
        {
            if (holder->message.isMetaEvent())
                continue;

            const auto ticks = holder->message.getTimeStamp();
            auto message = holder->message;
            message.setTimeStamp (timeFormat > 0 ? score.tempo.secondsAtPpq (ticks / timeFormat)
                                                 : (timeFormat < 0 ? ticks / ticksPerSecondSmpte : 0.0));
            messages.add (message);
        }
    }

    // Merged with one stable sort: adding to a sequence one by one searches for each place.
    std::stable_sort (messages.begin(), messages.end(), [] (const juce::MidiMessage& a, const juce::MidiMessage& b)
                      { return a.getTimeStamp() < b.getTimeStamp(); });

    for (const auto& message : messages)
        score.events.addEvent (message);

    if (score.events.getNumEvents() > 0)
        score.lastEventSeconds = score.events.getEndTime();

    return score;
}
