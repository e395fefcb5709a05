#pragma once

#include "SynthesiserVoice.h"

#include <memory>
#include <vector>

namespace gin
{
/** The voice manager: a polyphony limit that counts only voices still held or releasing
    normally, voice stealing that protects the lowest and highest held notes, and a
    one-voice mode with a note stack for legato and glide.

    Everything runs on the audio thread; the voice list is guarded by the voices lock. */
class Synthesiser : public juce::MPESynthesiser
{
public:
    Synthesiser();
    ~Synthesiser() override;

    void handleMidiEvent (const juce::MidiMessage& message) override;
    void turnOffAllVoices (bool allowTailOff) override;

    /** As the framework's, but the voices are stopped before the voice lock is taken. */
    void setCurrentPlaybackSampleRate (double newRate) override;

    /** Polyphony limit: voices active and not fast-killed. */
    void setPolyphonyLimit (int limit) noexcept { numVoices = limit; }
    int getPolyphonyLimit() const noexcept { return numVoices; }

    /** One-voice mode: the first voice object plays the newest held note. */
    void setMono (bool shouldBeMono) noexcept { mono = shouldBeMono; }
    bool isMono() const noexcept { return mono; }

    /** Calls fn (gin::SynthesiserVoice&) for every voice object, under the voices lock. */
    template <typename Function>
    void forEachVoice (Function&& fn)
    {
        const juce::ScopedLock sl (voicesLock);

        for (auto* voice : voices)
            fn (static_cast<SynthesiserVoice&> (*voice));
    }

    /** Replaces every voice object by newVoices (the framework's sample rate is applied to each).
        Sizes the stealing scratch list so that stealing never allocates. */
    void replaceVoices (std::vector<std::unique_ptr<SynthesiserVoice>> newVoices);

    const std::vector<juce::MPENote>& getNoteStack() const noexcept { return noteStack; }

    /** Renders a block's active voices together, where a voice type can share work across voices. */
    struct GroupRenderer
    {
        virtual ~GroupRenderer() = default;
        virtual void render (SynthesiserVoice* const* activeVoices, int count, juce::AudioBuffer<float>& buffer,
                             int startSample, int numSamples) noexcept = 0;
    };

    /** From now on the active voices render through this one (message thread, before playing). */
    void setGroupRenderer (std::unique_ptr<GroupRenderer> renderer);

    /** Hears the wheels at their own sample, as the voices hear notes: between the samples
        rendered before the message and those after it. */
    struct WheelListener
    {
        virtual ~WheelListener() = default;
        virtual void pitchWheelMoved (int value14Bit) noexcept = 0;
        virtual void modWheelMoved (int value) noexcept = 0;
    };

    /** Not owned; set before playing. */
    void setWheelListener (WheelListener* listener) noexcept { wheelListener = listener; }

    /** The framework's renderNextBlock, keeping count of the samples rendered so far, so that
        a listener knows where in the block the message it hears sits (eventSample()). */
    void renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int startSample, int numSamples)
    {
        renderedUpTo = startSample;
        renderNextBlock (buffer, midi, startSample, numSamples);
    }

    /** During renderBlock: the sample of the message being handled. */
    int eventSample() const noexcept { return renderedUpTo; }

protected:
    void noteAdded (juce::MPENote newNote) override;
    void noteReleased (juce::MPENote finishedNote) override;
    juce::MPESynthesiserVoice* findVoiceToSteal (juce::MPENote noteToStealVoiceFor) const override;
    void renderNextSubBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;
    using juce::MPESynthesiser::renderNextSubBlock;

private:
    SynthesiserVoice* voiceAt (int index) const noexcept { return static_cast<SynthesiserVoice*> (voices.getUnchecked (index)); }
    int countSoundingVoices() const noexcept;
    void startOrRetrigger (SynthesiserVoice& voice, juce::MPENote note);

    bool mono = false;
    std::vector<juce::MPENote> noteStack; // newest last; capacity reserved, never shrinks
    int numVoices = 32;

    mutable std::vector<SynthesiserVoice*> stealCandidates;
    std::vector<SynthesiserVoice*> activeVoices;   // capacity for every voice: rendering never allocates
    std::unique_ptr<GroupRenderer> groupRenderer;
    WheelListener* wheelListener = nullptr;
    int renderedUpTo = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Synthesiser)
};
} // namespace gin
