/*
 * Drives a gin::Synthesiser of SynthVoiceMPE voices directly, one MIDI message at a time, to test
 * voice allocation, stealing, release and mono glide. The helper builds four voice objects per
 * allowed voice, prepares each with the same settings, and limits polyphony to voicesStep, making
 * the synth mono when that is 1. render only advances time by processing silent blocks whose audio
 * is thrown away. Voices are then classified from outside: active voices without fastKill count as
 * sounding, and active ones with fastKill are being stolen and fading out.
 */
#include "voice/SynthVoiceMPE.h"
#include "voice/Synthesiser.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;

/** A voice manager with prepared voices, driven one MIDI message at a time. */
struct VoiceManager
{
    // Setup runs in this order: legacy mode, sample rate and stealing first, then the voices, then
    // the limit and mono flag. The spare objects beyond the limit let a stolen voice keep fading
    // while another voice takes the new note.
    explicit VoiceManager (int voicesStep, VoiceSettings settingsToUse = {})
        : settings (settingsToUse)
    {
        synth.enableLegacyMode();
        synth.setCurrentPlaybackSampleRate (rate);
        synth.setVoiceStealingEnabled (true);

        std::vector<std::unique_ptr<gin::SynthesiserVoice>> voices;

        for (int i = 0; i < voicesStep * 4; ++i)
        {
            auto voice = std::make_unique<SynthVoiceMPE>();
            // The last argument tells each voice whether it will run in mono, true only when
            // voicesStep is 1.
            voice->prepareVoice (rate, 512, 2, voicesStep == 1);
            voice->applySettings (settings);
            voices.push_back (std::move (voice));
        }

        synth.replaceVoices (std::move (voices));
        synth.setPolyphonyLimit (voicesStep);
        synth.setMono (voicesStep == 1);
    }

    // The float velocity is on juce's 0 to 1 scale, so 0.8 is not a 7-bit value.
    void noteOn (int note, float velocity = 0.8f) { synth.handleMidiEvent (juce::MidiMessage::noteOn (1, note, velocity)); }
    void noteOff (int note) { synth.handleMidiEvent (juce::MidiMessage::noteOff (1, note)); }

    // A fresh cleared buffer and an empty MidiBuffer each call: only the envelopes and glides move
    // forward.
    void render (int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        synth.renderNextBlock (buffer, juce::MidiBuffer(), 0, numSamples);
    }

    // The cast holds because every voice handed to replaceVoices was a SynthVoiceMPE.
    SynthVoiceMPE& voice (int index) { return *static_cast<SynthVoiceMPE*> (synth.getVoice (index)); }

    /** Notes of the voices still counted against the polyphony limit. */
    std::vector<int> soundingNotes()
    {
        std::vector<int> notes;

        synth.forEachVoice ([&notes] (gin::SynthesiserVoice& v)
                            {
                                if (v.isActive() && ! v.fastKill)
                                    notes.push_back (v.getCurrentlyPlayingNote().initialNote);
                            });

        // Sorting makes the comparisons independent of which voice object holds which note;
        // fastKilledNotes stays unsorted since the tests expect at most one entry.
        std::sort (notes.begin(), notes.end());
        return notes;
    }

    std::vector<int> fastKilledNotes()
    {
        std::vector<int> notes;

        synth.forEachVoice ([&notes] (gin::SynthesiserVoice& v)
                            {
                                if (v.isActive() && v.fastKill)
                                    notes.push_back (v.getCurrentlyPlayingNote().initialNote);
                            });

        return notes;
    }

    VoiceSettings settings;
    gin::Synthesiser synth;
};

// Equal temperament with note 69 at 440 Hz; for example, note 60 gives about 261.63 Hz.
float noteHz (int note)
{
    return static_cast<float> (440.0 * std::pow (2.0, (note - 69) / 12.0));
}
} // namespace

TEST (VoiceManager, SeventeenthHeldNoteFastKillsTheOldestUnprotectedVoice)
{
    VoiceManager manager (16);
    // 16 allowed voices times four gives 64 objects.
    ASSERT_EQ (manager.synth.getNumVoices(), 64);

    // Notes 40 to 55 fill all 16 allowed voices; rendering 64 samples between them gives each note
    // a distinct age.
    for (int note = 40; note < 56; ++note)
    {
        manager.noteOn (note);
        manager.render (64);
    }

    manager.noteOn (56);

    // 40 is the oldest but the lowest held note (protected); 41 is the oldest unprotected
    EXPECT_EQ (manager.fastKilledNotes(), std::vector<int> { 41 });

    auto expected = std::vector<int>();
    for (int note = 40; note <= 56; ++note)
        if (note != 41)
            expected.push_back (note);

    EXPECT_EQ (manager.soundingNotes(), expected);

    // the stolen voice fades out on a 4 ms release curve (about 15 ms to silence) and frees its object
    manager.render (static_cast<int> (0.02 * rate));
    EXPECT_TRUE (manager.fastKilledNotes().empty());
}

TEST (VoiceManager, StealingPrefersReleasedVoicesAndTheSameNote)
{
    {
        VoiceManager manager (2);
        manager.noteOn (60);
        manager.noteOn (64);
        // With a limit of 2, the released 60 is still active and is the one taken for 67.
        manager.noteOff (60); // still releasing, counted against the limit
        manager.noteOn (67);
        EXPECT_EQ (manager.fastKilledNotes(), std::vector<int> { 60 });
    }
    {
        VoiceManager manager (3);
        manager.noteOn (60);
        manager.noteOn (62);
        manager.noteOn (64);
        manager.noteOn (62); // a second key-down of the same number retakes that voice
        EXPECT_EQ (manager.fastKilledNotes(), std::vector<int> { 62 });
    }
}

TEST (VoiceManager, AllNotesOffGivesEverySoundingVoiceItsNormalRelease)
{
    VoiceManager manager (4);
    manager.noteOn (60);
    manager.noteOn (64);
    manager.noteOn (67);
    manager.render (4800);

    // allNotesOff releases each voice normally rather than cutting it short.
    manager.synth.handleMidiEvent (juce::MidiMessage::allNotesOff (1));

    int releasing = 0;
    manager.synth.forEachVoice ([&releasing] (gin::SynthesiserVoice& v)
                                {
                                    auto& voice = static_cast<SynthVoiceMPE&> (v);
                                    if (voice.isActive())
                                    {
                                        EXPECT_FALSE (voice.fastKill);
                                        EXPECT_EQ (voice.getEnvelope().getState(), VoiceEnvelope::State::release);
                                        // 0.1 s is the release time these default settings give.
                                        EXPECT_FLOAT_EQ (voice.getEnvelope().getReleaseTime(), 0.1f);
                                        ++releasing;
                                    }
                                });
    EXPECT_EQ (releasing, 3);

    // A full second of samples outlasts the 0.1 s release curve.
    manager.render (static_cast<int> (rate)); // the release ends and frees the voices
    EXPECT_TRUE (manager.soundingNotes().empty());
}

TEST (VoiceManager, MonoHoldsTheNewestNoteAndGlidesBetweenHeldNotes)
{
    VoiceManager manager (1);
    // Mono still keeps four objects, so a stolen mono voice could fade beside its replacement.
    ASSERT_EQ (manager.synth.getNumVoices(), 4);
    auto& voice = manager.voice (0);

    manager.noteOn (60);
    // The first note has nothing to glide from and starts exactly at its pitch.
    EXPECT_FLOAT_EQ (voice.getGlideFrequency(), noteHz (60));

    manager.noteOn (62); // legato: glides from 60 towards 62
    EXPECT_TRUE (voice.isGliding());
    EXPECT_EQ (voice.getCurrentlyPlayingNote().initialNote, 62);
    // 0.3 s is 14400 samples, enough for the default glide to land within 0.01 Hz.
    manager.render (static_cast<int> (0.3 * rate));
    EXPECT_NEAR (voice.getGlideFrequency(), noteHz (62), 0.01f);

    manager.noteOff (62); // back to the still-held 60
    EXPECT_EQ (voice.getCurrentlyPlayingNote().initialNote, 60);
    EXPECT_TRUE (voice.isGliding());
    manager.render (static_cast<int> (0.3 * rate));
    EXPECT_NEAR (voice.getGlideFrequency(), noteHz (60), 0.01f);

    manager.noteOff (60); // nothing held: the voice releases
    EXPECT_EQ (voice.getEnvelope().getState(), VoiceEnvelope::State::release);

    manager.noteOn (62); // during the release: glides from the releasing pitch, no restart
    EXPECT_TRUE (voice.isGliding());
    // Two semitones at the default glide skip a third of the ramp in log frequency, matching a
    // sixth per semitone.
    EXPECT_NEAR (voice.getGlideFrequency(), noteHz (60) * std::pow (noteHz (62) / noteHz (60), 1.0f / 3.0f), 0.05f);
    EXPECT_EQ (voice.getEnvelope().getState(), VoiceEnvelope::State::attack);
    EXPECT_TRUE (manager.fastKilledNotes().empty());
}

TEST (VoiceManager, MonoGlideSkipsASixthOfTheRampPerSemitoneAndLandsAnOctaveAtOnce)
{
    VoiceSettings settings;
    // 200 ms is 9600 samples at 48 kHz.
    settings.glideTime = 200.0f; // 9600 samples at 48 kHz

    {
        VoiceManager manager (1, settings);
        auto& voice = manager.voice (0);
        manager.noteOn (60);
        manager.noteOn (61);

        // multiplicative ramp: a sixth of the way in the logarithm of the frequency
        const auto expected = noteHz (60) * std::pow (noteHz (61) / noteHz (60), 1.0f / 6.0f);
        EXPECT_NEAR (voice.getGlideFrequency(), expected, 0.05f);
        EXPECT_TRUE (voice.isGliding());
    }
    {
        VoiceManager manager (1, settings);
        auto& voice = manager.voice (0);
        manager.noteOn (60);
        // An octave is 12 semitones, twelve sixths of the ramp, so the glide is skipped and the
        // pitch lands at once.
        manager.noteOn (72);
        EXPECT_FALSE (voice.isGliding());
        EXPECT_FLOAT_EQ (voice.getGlideFrequency(), noteHz (72));
    }
}

TEST (VoiceManager, PolyphonicNotesStartAtTheirOwnPitchWithoutGlide)
{
    VoiceManager manager (4);
    manager.noteOn (60);
    manager.noteOn (72);
    EXPECT_EQ (manager.soundingNotes(), (std::vector<int> { 60, 72 }));
    // Only voice object 1 is checked for glide; sorting in soundingNotes hides which object took
    // which note.
    EXPECT_FALSE (manager.voice (1).isGliding());
}
