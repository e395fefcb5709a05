#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A fresh folder for one test's files, removed with everything in it. */
class RenderTestFolder
{
public:
    RenderTestFolder() : folder (juce::File::createTempFile ("tarnowick-render-test"))
    {
        folder.createDirectory();
    }

    ~RenderTestFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    /** Every name in the folder, hidden ones too (a left-over temporary file is hidden). */
    juce::StringArray fileNames() const
    {
        juce::StringArray names;

        for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (entry.getFileName());

        names.sort (false);
        return names;
    }

    juce::File writeMidi (const juce::String& name, const juce::MidiFile& midi) const
    {
        const auto target = file (name);
        juce::FileOutputStream stream (target);
        midi.writeTo (stream);
        return target;
    }

    const juce::File folder;
};

/** A file at 480 ticks a quarter over three tracks: tempo 120 then 60 from beat 2, in 3/4;
    a note from beat 1 to beat 4 (0.5 s to 3 s) and a controller at beat 3 (2 s). */
inline juce::MidiFile makeTempoChangeMidi()
{
    const auto at = [] (juce::MidiMessage message, int tick)
    {
        message.setTimeStamp (tick);
        return message;
    };

    juce::MidiMessageSequence conductor, melody, controls;
    conductor.addEvent (at (juce::MidiMessage::tempoMetaEvent (500000), 0));
    conductor.addEvent (at (juce::MidiMessage::timeSignatureMetaEvent (3, 4), 0));
    conductor.addEvent (at (juce::MidiMessage::tempoMetaEvent (1000000), 960));
    melody.addEvent (at (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 480));
    melody.addEvent (at (juce::MidiMessage::noteOff (1, 60), 1920));
    controls.addEvent (at (juce::MidiMessage::textMetaEvent (1, "comment"), 100));
    controls.addEvent (at (juce::MidiMessage::controllerEvent (2, 7, 90), 1440));

    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (conductor);
    file.addTrack (melody);
    file.addTrack (controls);
    return file;
}
