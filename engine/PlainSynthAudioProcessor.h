#pragma once

#include "Declicker.h"
#include "LevelFollower.h"
#include "OutputStage.h"
#include "common/ParameterTable.h"
#include "SpaceEffects.h"
#include "presets/PresetManager.h"
#include "voice/Arpeggiator.h"
#include "voice/LFO.h"
#include "voice/Synthesiser.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** The instrument: parameters, voices, global stages, tempo and state.

    Audio-thread calls: prepareToPlay, processBlock, releaseResources. Everything else runs
    on the message thread. The audio thread takes only the on-screen keyboard's lock and the
    synthesiser's voice lock. */
class PlainSynthAudioProcessor : public juce::AudioProcessor,
                                  private gin::Synthesiser::WheelListener
{
public:
    PlainSynthAudioProcessor();
    ~PlainSynthAudioProcessor() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    //==============================================================================
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    /** The programs are the factory sounds (see factoryPrograms); choosing one loads it as the
        browser would. The current one is the factory sound the program is named after, or else
        the one the host chose last. */
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {} // factory names stay

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    /** The 57 parameters in table order; three text functions refer back to this processor. */
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** Current plain value of a row, read through its cached pointer (lock-free). */
    float value (Param::Index index) const noexcept { return rawValue[static_cast<size_t> (index)]->load (std::memory_order_relaxed); }

    /** Per-user data folder of the product (see makerDataFolder), and where earlier versions
        kept it (read where the new folder has nothing yet). */
    juce::String dataFolderPath;
    juce::String legacyDataFolderPath;
    juce::File dataFolder;

    // Declared before the tree that keeps a pointer to it, so it exists when the tree is built.
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameterTree;
    kestrune::PresetManager presetManager;

    std::array<std::atomic<float>*, Param::count> rawValue {};
    std::array<float, Param::count> lastAppliedValue {};

    int lastHostProgram = 0; // message thread
    juce::MidiKeyboardState keyboardState;
    std::atomic<double> currentSampleRate { 44100.0 };

    gin::Synthesiser synth;
    static constexpr int initialVoiceCount = 50;

    OutputStage outputStage;
    std::unique_ptr<SpaceEffects> spaceEffects; // about 2 MB: kept off the stack of whoever owns us
    LFO lfoIndicator;
    LevelFollower levelFollower;
    Declicker declicker;
    Arpeggiator arpeggiator;
    bool arpeggiatorWasOn = false; // audio thread only

    // Host transport, refreshed every block by queryTransport (audio thread only).
    double hostBpm = 120.0;
    double hostPpq = 0.0;
    juce::int64 hostTimeInSamples = 0;
    bool hostIsPlaying = false;
    int samplesSinceTransport = 0; // length of the last block, by which a silent host's transport moved on

    // Published for the editor by the audio thread.
    std::atomic<float> publishedHostBpm { 0.0f };
    std::atomic<bool> publishedIsPlaying { false };

    /** The instrument's own tempo, shared between instances through a file. The editor writes
        it; it is used unchecked nowhere: every reader goes through usableTempo. */
    std::atomic<float> internalBpm { 120.0f };

    /** Reads the host's transport for a block of numSamples (see samplesSinceTransport). */
    void queryTransport (int numSamples);

    /** The tempi of this block, each made usable: the one place a tempo is guarded. */
    Arpeggiator::Transport currentTransport() const noexcept;
    void saveSharedTempo();
    void loadSharedTempo();

    /** In an LV2 host: has the framework's wrapper send every parameter's value with the next
        block, changed or not. The wrapper sends only changes, so a host that asks for the
        values, or has just restored a state or a preset, would otherwise learn them only in
        part. Does nothing in the other formats, whose hosts read the values themselves. */
    void announceParameterValues();

    // Published for the editor by the audio thread.
    std::atomic<float> outputLevel { 0.0f };
    std::atomic<float> lfoIndicatorValue { 0.0f };

    /** Delay time the space effects used in the last block, in seconds (shown by the delay text). */
    std::atomic<float> delaySecondsInEffect { 0.0f };

private:
    float valueOrDefault (Param::Index index) const noexcept;
    std::function<juce::String (float, int)> makeTextFunction (ParameterText kind);
    /** What a host or the editor's typing box reads back from a text. */
    std::function<float (const juce::String&)> makeValueFunction (ParameterText kind);

    void createDataFolder();
    void rebuildVoices (int count, bool mono);
    void updateVoiceCount();
    void applyVoiceSettings();
    void seedVoices() noexcept;

    // The wheels, at their own sample within the voices' render.
    void modWheelMoved (int controllerValue) noexcept override;
    void pitchWheelMoved (int value14Bit) noexcept override;
    OutputStage::Settings outputSettings() const noexcept;
    void updateLfoIndicator (int numSamples) noexcept;
    bool soundChangeReachedThisBlock() noexcept;

    juce::RangedAudioParameter* highPassParameter = nullptr;

    float bendFactor = 1.0f; // kept so that voices built later start at the wheel's position

    // With the arpeggiator on, the block's messages other than notes, set aside while it
    // replaces the notes by its steps (room reserved in prepare; audio thread only).
    juce::MidiBuffer messagesBesideNotes;

    // The space effects' settings at the block's start and where the mod wheel changed them
    // within the block, so the effects take a change at its sample too (audio thread only).
    struct EffectChange
    {
        int sample;
        SpaceEffects::Settings settings;
    };

    void processSpaceEffects (juce::AudioBuffer<float>& buffer) noexcept;

    SpaceEffects::Settings effectSettingsAtStart;
    double effectsBpm = 120.0;
    std::array<EffectChange, 32> effectChanges {};
    int numEffectChanges = 0;

    // The preset manager's sound-change mark as last read, and whether it had moved then (audio thread only).
    std::uint32_t seenSoundChange = 0;
    bool soundChangedLastBlock = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlainSynthAudioProcessor)
};
