#pragma once

#include "common/ParameterTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <optional>
#include <vector>

/** Plays the held keys as stepped notes, in time with the host's transport while it plays and
    with the internal tempo while it is stopped.

    Each block the processor hands it the block's MIDI: the held keys are read from it, the
    buffer is emptied and the clock writes its note-ons and note-offs back at their sample
    positions (channel 1). Audio thread only; nothing allocates after construction, except
    MidiBuffer::addEvent when the block's buffer has no room left. */
class Arpeggiator
{
public:
    enum Mode
    {
        up,
        down,
        upAndDown,
        downAndUp,
        randomOrder,
        chord
    };

    enum VelocityPattern
    {
        velocityOff,
        velocityFirst,
        velocityOdd,
        velocityEven,
        velocityRandom
    };

    static constexpr int accentVelocity = 127;
    static constexpr int plainVelocity = 34;

    struct Settings
    {
        bool on = false;
        int mode = up;
        int velocityPattern = velocityOff;
        float multiplier = 1.0f; // "Rate xN", 1..12
        float shift = 0.0f;      // "Flam or Swing" / 10000: -0.005..0.005
        int jump = 0;            // semitones added to every second pass
        double stepLength = 2.0; // sixteenths: 16 * tempoDivision(arprate) / multiplier

        /** Reads the current plain parameter values, in table order. */
        static Settings fromParameters (const std::array<std::atomic<float>*, Param::count>& rawValue) noexcept;
    };

    /** Tempi are expected already made usable by the caller (see usableTempo). */
    struct Transport
    {
        bool hostIsPlaying = false;
        double hostBpm = 120.0;
        double hostPpq = 0.0;
        juce::int64 hostTimeInSamples = 0;
        double internalBpm = 120.0;
    };

    Arpeggiator();

    /** Forgets the held keys and restarts the clock. Sends nothing: a note still sounding is
        left to the voices' own reset. */
    void prepare (double sampleRate);

    void setSettings (const Settings& newSettings) noexcept { settings = newSettings; }

    /** Takes the held keys from the block's MIDI, empties it and writes this block's steps.
        Call only while the arpeggiator is on; while it is off its state is left as it is. */
    void processBlock (juce::MidiBuffer& midi, int numSamples, const Transport& transport) noexcept;

    /** One step at the given sample: note-offs for whatever the last step sounded, then the
        next note (or, in chord mode, every held key). */
    void makeArpEvents (int samplePosition, juce::MidiBuffer& out);

    //==============================================================================
    const std::vector<int>& getHeldNotes() const noexcept { return heldNotes; }
    int getStepIndex() const noexcept { return stepIndex; }
    /** The last single note sent and not yet switched off; -1 when there is none or after a chord. */
    int getPendingNote() const noexcept { return pendingNote; }
    int getStepCounter() const noexcept { return stepCounter; }
    bool getJumpToggle() const noexcept { return jumpToggle; }
    int getSwingToggle() const noexcept { return swingToggle; }
    int getJumpOffset() const noexcept { return jumpOffset; }
    const Settings& getSettings() const noexcept { return settings; }
    double getSampleRate() const noexcept { return hostRate; }
    /** Step length in samples used by the clock in the last block, 0 before the first. */
    int getLastStepSamples() const noexcept { return lastStepSamples; }
    bool isSounding (int note) const noexcept { return note >= 0 && note < 128 && sounding[static_cast<size_t> (note)]; }

    /** Brings a transposed note back into 0..127 by whole octaves. */
    static int foldIntoRange (int note) noexcept;

private:
    void updateHeldNotes (const juce::MidiBuffer& midi, bool hostIsPlaying) noexcept;
    void runInternalClock (juce::MidiBuffer& out, int numSamples, double bpm);
    void runHostClock (juce::MidiBuffer& out, int numSamples, const Transport& transport);
    void releaseSoundingNotes (int samplePosition, juce::MidiBuffer& out);
    void sendNoteOn (int note, int velocity, int samplePosition, juce::MidiBuffer& out);
    int velocityFor (int step, int numHeld);
    double samplesPerSixteenth (double bpm) const noexcept;

    Settings settings;
    double hostRate = 44100.0;

    std::vector<int> heldNotes; // ascending, no duplicates
    int stepIndex = 0;
    int pendingNote = -1;
    int stepCounter = 0;
    bool jumpToggle = false;
    int swingToggle = 0;
    int jumpOffset = 0;
    int lastStepSamples = 0;

    // The host clock's last step, by the host time it fell on, and the host time of the last
    // block it ran: a host that reports one position for two blocks gets one step from it.
    std::optional<juce::int64> lastHostStep;
    juce::int64 lastHostBlockTime = 0;

    // Every note the last step switched on, so that chords and transposed notes all get their note-off.
    std::array<bool, 128> sounding {};

    juce::Random random;
};
