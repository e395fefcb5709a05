#include "PlainSynthAudioProcessor.h"

#include "editor/PlainSynthAudioProcessorEditor.h"
#include "DataFolder.h"
#include "PitchWheel.h"
#include "common/ProductInfo.h"
#include "presets/FactoryPrograms.h"
#include "SharedTempo.h"
#include "common/StateBlock.h"
#include "TempoGuard.h"
#include "common/DspHelpers.h"
#include "UserMessage.h"
#include "ValueFromText.h"
#include "ValueText.h"
#include "voice/SynthVoiceBank.h"
#include "voice/SynthVoiceMPE.h"

PlainSynthAudioProcessor::PlainSynthAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameterTree (*this, &undoManager, productName, createParameterLayout()),
      presetManager (parameterTree),
      spaceEffects (std::make_unique<SpaceEffects>())
{
    // The global stages, tempo, arpeggiator and preset manager join here as they land.
    synth.enableLegacyMode();
    synth.setPitchbendTrackingMode (juce::MPEInstrument::allNotesOnChannel);
    synth.setMinimumRenderingSubdivisionSize (1, false);

    setPlayConfigDetails (0, 2, 44100.0, 512);

    dataFolderPath = makerDataPath (productName);
    legacyDataFolderPath = legacyMakerDataPath (productName);
    dataFolder = juce::File (dataFolderPath);
    createDataFolder();

    for (size_t i = 0; i < parameterTable.size(); ++i)
        rawValue[i] = parameterTree.getRawParameterValue (parameterTable[i].id);

    highPassParameter = parameterTree.getParameter (parameterTable[Param::hphertz].id);

    lastAppliedValue.fill (-1.0f);

    std::vector<std::unique_ptr<gin::SynthesiserVoice>> voices;

    for (int i = 0; i < initialVoiceCount; ++i)
        voices.push_back (std::make_unique<SynthVoiceMPE>());

    synth.replaceVoices (std::move (voices));
    synth.setPolyphonyLimit (initialVoiceCount);
    synth.setVoiceStealingEnabled (true);
    synth.setGroupRenderer (std::make_unique<SynthVoiceBank>());
    synth.setWheelListener (this);

    presetManager.scanPresets();
    seenSoundChange = presetManager.soundChange.read();
}

PlainSynthAudioProcessor::~PlainSynthAudioProcessor() = default;

void PlainSynthAudioProcessor::createDataFolder()
{
    const auto result = dataFolder.createDirectory();

    if (result.failed())
        showUserMessage (dataFolderPath, result.getErrorMessage());
}

//==============================================================================
float PlainSynthAudioProcessor::valueOrDefault (Param::Index index) const noexcept
{
    if (const auto* raw = rawValue[static_cast<size_t> (index)])
        return raw->load (std::memory_order_relaxed);

    return static_cast<float> (parameterTable[static_cast<size_t> (index)].defaultValue);
}

std::function<juce::String (float, int)> PlainSynthAudioProcessor::makeTextFunction (ParameterText kind)
{
    using Text = std::function<juce::String (float, int)>;

    switch (kind)
    {
        case ParameterText::plain:          return nullptr;
        case ParameterText::semitones36:    return Text ([] (float v, int) { return valueText::semitones36 (v); });
        case ParameterText::sweepTime:      return Text ([this] (float v, int) { return valueText::sweepTime (v, currentSampleRate.load()); });
        case ParameterText::squaredPercent: return Text ([] (float v, int) { return valueText::squaredPercent (v); });
        case ParameterText::modulatorPitch: return Text ([this] (float v, int) { return valueText::modulatorPitch (v, valueOrDefault (Param::md1)); });
        case ParameterText::time:           return Text ([] (float v, int) { return valueText::time (v); });
        case ParameterText::level:          return Text ([] (float v, int) { return valueText::level (v); });
        case ParameterText::tenths:         return Text ([] (float v, int) { return valueText::tenths (v); });
        case ParameterText::decibels:       return Text ([] (float v, int) { return valueText::decibels (v); });
        case ParameterText::filterType:     return Text ([] (float v, int) { return valueText::filterType (v); });
        case ParameterText::division:       return Text ([] (float v, int) { return valueText::division (v); });
        case ParameterText::signedPercent:  return Text ([] (float v, int) { return valueText::signedPercent (v); });
        case ParameterText::lfoWave:        return Text ([] (float v, int) { return valueText::lfoWave (v); });
        case ParameterText::lfoRate:        return Text ([] (float v, int) { return valueText::lfoRate (v); });
        case ParameterText::tenThousandths: return Text ([] (float v, int) { return valueText::tenThousandths (v); });
        case ParameterText::noteName:       return Text ([] (float v, int) { return valueText::noteName (v); });
        case ParameterText::delayTime:
            return Text ([this] (float v, int)
                         {
                             return valueText::delayTime (v, valueOrDefault (Param::fxsync) > 0.0f, delaySecondsInEffect.load());
                         });
    }

    return nullptr;
}

std::function<float (const juce::String&)> PlainSynthAudioProcessor::makeValueFunction (ParameterText kind)
{
    using Value = std::function<float (const juce::String&)>;
    namespace from = valueFromText;

    switch (kind)
    {
        case ParameterText::plain:          return Value (from::number);
        case ParameterText::semitones36:    return Value (from::semitones36);
        case ParameterText::sweepTime:      return Value ([this] (const juce::String& t) { return from::sweepTime (t, currentSampleRate.load()); });
        case ParameterText::squaredPercent: return Value (from::squaredPercent);
        case ParameterText::modulatorPitch: return Value ([this] (const juce::String& t) { return from::modulatorPitch (t, valueOrDefault (Param::md1)); });
        case ParameterText::time:           return Value (from::time);
        case ParameterText::level:          return Value (from::level);
        case ParameterText::tenths:         return Value (from::tenths);
        case ParameterText::decibels:       return Value (from::decibels);
        case ParameterText::filterType:     return Value (from::filterType);
        case ParameterText::division:       return Value (from::division);
        case ParameterText::signedPercent:  return Value (from::signedPercent);
        case ParameterText::lfoWave:        return Value (from::lfoWave);
        case ParameterText::lfoRate:        return Value (from::lfoRate);
        case ParameterText::tenThousandths: return Value (from::tenThousandths);
        case ParameterText::noteName:       return Value (from::noteName);
        case ParameterText::delayTime:
            return Value ([this] (const juce::String& t) { return from::delayTime (t, valueOrDefault (Param::fxsync) > 0.0f); });
    }

    return nullptr;
}

juce::AudioProcessorValueTreeState::ParameterLayout PlainSynthAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& row : parameterTable)
    {
        const juce::NormalisableRange<float> range (static_cast<float> (row.min), static_cast<float> (row.max),
                                                    static_cast<float> (row.interval), row.skew, false);

        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { row.id, 1 }, row.name, range, static_cast<float> (row.defaultValue),
            juce::AudioParameterFloatAttributes()
                .withStringFromValueFunction (makeTextFunction (row.text))
                .withValueFromStringFunction (makeValueFunction (row.text))));
    }

    return layout;
}

//==============================================================================
const juce::String PlainSynthAudioProcessor::getName() const
{
    return productName;
}

int PlainSynthAudioProcessor::getNumPrograms()
{
    return juce::jmax (1, kestrune::factoryPrograms::count());
}

int PlainSynthAudioProcessor::getCurrentProgram()
{
    return kestrune::factoryPrograms::indexOf (presetManager.program->metadata.name).value_or (lastHostProgram);
}

void PlainSynthAudioProcessor::setCurrentProgram (int index)
{
    if (index < 0 || index >= kestrune::factoryPrograms::count())
        return;

    {
        // An LV2 host restores a preset from a thread of its own; the browser's lists and the
        // toolbar belong to the message thread.
        const auto* messages = juce::MessageManager::getInstanceWithoutCreating();
        std::unique_ptr<juce::MessageManagerLock> lock;

        if (messages != nullptr && ! messages->isThisTheMessageThread())
            lock = std::make_unique<juce::MessageManagerLock>();

        lastHostProgram = index;
        kestrune::factoryPrograms::load (presetManager, index);
    }

    announceParameterValues();
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

const juce::String PlainSynthAudioProcessor::getProgramName (int index)
{
    return kestrune::factoryPrograms::name (index);
}

bool PlainSynthAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.inputBuses.isEmpty()
        && layouts.outputBuses.size() == 1
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

//==============================================================================
void PlainSynthAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    setPlayConfigDetails (0, 2, sampleRate, samplesPerBlock);

    keyboardState.allNotesOff (0);
    keyboardState.reset();

    synth.setCurrentPlaybackSampleRate (sampleRate);
    currentSampleRate = sampleRate;

    const auto mono = static_cast<int> (value (Param::numvoices)) == 1;
    const auto numChannels = getTotalNumOutputChannels();
    synth.forEachVoice ([&] (gin::SynthesiserVoice& voice)
                        { static_cast<SynthVoiceMPE&> (voice).prepareVoice (sampleRate, samplesPerBlock, numChannels, mono); });

    if (! synth.isLegacyModeEnabled())
        synth.enableLegacyMode();

    seedVoices();
    messagesBesideNotes.ensureSize (4096);

    outputStage.prepare (sampleRate);
    spaceEffects->prepare (sampleRate);
    lfoIndicator.setSampleRate (static_cast<float> (sampleRate));
    levelFollower.prepare (sampleRate);
    arpeggiator.prepare (sampleRate);
    declicker.prepare (sampleRate);
    seenSoundChange = presetManager.soundChange.read();
    soundChangedLastBlock = false;
}

void PlainSynthAudioProcessor::releaseResources()
{
    keyboardState.allNotesOff (0);
    keyboardState.reset();
    spaceEffects->clear();
    declicker.reset();
}

//==============================================================================
void PlainSynthAudioProcessor::rebuildVoices (int count, bool mono)
{
    // The one allocation on the audio thread: it happens only when numvoices changes.
    std::vector<std::unique_ptr<gin::SynthesiserVoice>> voices;
    voices.reserve (static_cast<size_t> (count));

    for (int i = 0; i < count; ++i)
    {
        auto voice = std::make_unique<SynthVoiceMPE>();
        voice->prepareVoice (currentSampleRate.load(), getBlockSize(), getTotalNumOutputChannels(), mono);
        voice->setBendFactor (bendFactor);
        voices.push_back (std::move (voice));
    }

    synth.replaceVoices (std::move (voices));
    seedVoices();
}

void PlainSynthAudioProcessor::seedVoices() noexcept
{
    // Every voice object its own sequence, the same at every prepare: two renders of the same
    // playing give the same samples.
    juce::int64 index = 0;
    synth.forEachVoice ([&index] (gin::SynthesiserVoice& voice) { static_cast<SynthVoiceMPE&> (voice).seedRandom (++index); });
}

void PlainSynthAudioProcessor::updateVoiceCount()
{
    // Four voice objects per Voices step let released and stolen voices finish their tails.
    const auto voiceCount = static_cast<int> (value (Param::numvoices));

    if (voiceCount * 4 == synth.getNumVoices())
        return;

    rebuildVoices (voiceCount * 4, voiceCount == 1);
    synth.setPolyphonyLimit (voiceCount);
    synth.setMono (voiceCount == 1);
}

void PlainSynthAudioProcessor::applyVoiceSettings()
{
    const auto settings = VoiceSettings::fromParameters (rawValue);
    synth.forEachVoice ([&settings] (gin::SynthesiserVoice& voice) { static_cast<SynthVoiceMPE&> (voice).applySettings (settings); });
}

void PlainSynthAudioProcessor::modWheelMoved (int controllerValue) noexcept
{
    // The voices and the space effects take the new value from this sample on, gliding to it.
    const auto target = juce::jlimit (0, Param::count - 1, juce::roundToInt (value (Param::mwtarget)));
    getParameters()[target]->setValueNotifyingHost (static_cast<float> (controllerValue) / 127.0f);
    applyVoiceSettings();

    if (target < Param::delay || target > Param::mix)
        return;

    const auto sample = synth.eventSample();

    // More changes than there is room for in one block: the last one stands for the rest.
    if (numEffectChanges > 0 && (effectChanges[static_cast<size_t> (numEffectChanges - 1)].sample == sample
                                 || numEffectChanges == static_cast<int> (effectChanges.size())))
        --numEffectChanges;

    effectChanges[static_cast<size_t> (numEffectChanges++)] = { sample, SpaceEffects::Settings::fromParameters (rawValue, effectsBpm) };
}

void PlainSynthAudioProcessor::processSpaceEffects (juce::AudioBuffer<float>& buffer) noexcept
{
    // From one change to the next, each with its own settings; nothing here allocates.
    auto settings = numEffectChanges > 0 ? effectSettingsAtStart : SpaceEffects::Settings::fromParameters (rawValue, effectsBpm);
    auto start = 0;

    for (int i = 0; i <= numEffectChanges; ++i)
    {
        const auto end = i < numEffectChanges ? effectChanges[static_cast<size_t> (i)].sample : buffer.getNumSamples();

        if (end > start)
        {
            juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, end - start);
            spaceEffects->processBlock (piece, settings);
        }

        if (i < numEffectChanges)
            settings = effectChanges[static_cast<size_t> (i)].settings;

        start = std::max (start, end);
    }
}

void PlainSynthAudioProcessor::pitchWheelMoved (int value14Bit) noexcept
{
    bendFactor = pitchWheelFactor (value14Bit, value (Param::pbrange));
    synth.forEachVoice ([this] (gin::SynthesiserVoice& voice) { static_cast<SynthVoiceMPE&> (voice).setBendFactor (bendFactor); });
}

void PlainSynthAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();

    // 1. Outputs start silent.
    buffer.clear();

    // 2. Voice count follows numvoices.
    updateVoiceCount();

    // 3. Voices take the current parameter values.
    applyVoiceSettings();

    // 4. On-screen keyboard: its notes join the block's MIDI, under its own lock.
    keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);

    // 5. The voices hear every event once, at its own sample, in the render below: notes, and
    //    the mod wheel and pitch wheel (modWheelMoved, pitchWheelMoved).

    // 6. Arpeggiator settings, host transport, and the arpeggiator's steps in place of the MIDI.
    const auto arpSettings = Arpeggiator::Settings::fromParameters (rawValue);
    arpeggiator.setSettings (arpSettings);
    queryTransport (numSamples);
    const auto transport = currentTransport();

    // Voices started on the other side of the switch (by keys, or by the arpeggiator's steps)
    // would never hear their note-off: they end with their release tail instead of hanging.
    if (arpSettings.on != arpeggiatorWasOn)
    {
        synth.turnOffAllVoices (true);
        arpeggiatorWasOn = arpSettings.on;
    }

    if (arpSettings.on)
    {
        // The steps replace the notes; controllers and wheels still reach the voices at their sample.
        messagesBesideNotes.clear();

        for (const auto metadata : midi)
            if (const auto message = metadata.getMessage(); ! message.isNoteOnOrOff())
                messagesBesideNotes.addEvent (message, metadata.samplePosition);

        arpeggiator.processBlock (midi, numSamples, transport);
        midi.addEvents (messagesBesideNotes, 0, numSamples, 0);
    }

    // 7. Sample-accurate render of the voices: each event reaches the synthesiser here. A voice
    //    whose state broke has reset itself; what it left in the block is taken out here.
    effectsBpm = transport.hostIsPlaying ? usableTempo (publishedHostBpm.load (std::memory_order_relaxed)) : transport.internalBpm;
    effectSettingsAtStart = SpaceEffects::Settings::fromParameters (rawValue, effectsBpm);
    numEffectChanges = 0;
    synth.renderBlock (buffer, midi, 0, numSamples);
    silenceNonFinite (buffer);

    // 8. The plug-in emits no MIDI.
    midi.clear();

    // 9. Space effects when fxon is on; off, they keep their state to resume from.
    if (value (Param::fxon) > 0.0f)
    {
        processSpaceEffects (buffer);
        delaySecondsInEffect.store (spaceEffects->getDelaySeconds(), std::memory_order_relaxed);

        if (silenceNonFinite (buffer))
            spaceEffects->clear();
    }

    // 10. Output stage: filters, make-up and main gain.
    outputStage.process (buffer, outputSettings(), currentSampleRate.load (std::memory_order_relaxed));

    if (silenceNonFinite (buffer))
        outputStage.prepare (currentSampleRate.load (std::memory_order_relaxed));

    // A preset load hands every held voice and stage its new values at once: fade into them.
    declicker.process (buffer, soundChangeReachedThisBlock());

    if (silenceNonFinite (buffer))
        declicker.reset();

    // 11. Level follower, before the limiter.
    outputLevel.store (levelFollower.process (buffer), std::memory_order_relaxed);

    // 12. Output limiter.
    OutputStage::limit (buffer);

    // 13. LFO indicator for the editor.
    updateLfoIndicator (numSamples);
}

OutputStage::Settings PlainSynthAudioProcessor::outputSettings() const noexcept
{
    OutputStage::Settings settings;
    settings.notchFrequency = value (Param::nfhertz);
    settings.notchOn = value (Param::nfon) > 0.0f;
    settings.highPassFrequency = value (Param::hphertz);
    settings.highPassPosition = highPassParameter->getValue();
    settings.mainGainDecibels = value (Param::volume2);
    return settings;
}

bool PlainSynthAudioProcessor::soundChangeReachedThisBlock() noexcept
{
    // Read after every parameter this block used. A load that ran while the last block was
    // rendering may have reached only its later stages, and the voices only now: a change
    // counts for the block it is seen in and, when that block began a fade, the next.
    const auto mark = presetManager.soundChange.read();
    const auto changedNow = mark != seenSoundChange || SoundChangeMark::isChanging (mark);
    const auto reached = changedNow || (soundChangedLastBlock && declicker.isFading());
    seenSoundChange = mark;
    soundChangedLastBlock = changedNow;
    return reached;
}

void PlainSynthAudioProcessor::updateLfoIndicator (int numSamples) noexcept
{
    lfoIndicator.setRate (0.1f * std::pow (100.0f, value (Param::lforate)));

    const auto wave = static_cast<int> (4.0f * value (Param::lfowave));

    if (wave >= 1 && wave <= 4)
        lfoIndicator.setWave (wave);

    auto last = 0.0f;

    for (int i = 0; i < numSamples; ++i)
        last = lfoIndicator.tick();

    lfoIndicatorValue.store (wave >= 1 ? last : 0.0f, std::memory_order_relaxed);
}

//==============================================================================
void PlainSynthAudioProcessor::queryTransport (int numSamples)
{
    const auto* head = getPlayHead();
    const auto position = head != nullptr ? head->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();

    if (position.hasValue())
    {
        if (const auto bpm = position->getBpm())
            hostBpm = *bpm;

        if (const auto time = position->getTimeInSamples())
            hostTimeInSamples = *time;

        if (const auto ppq = position->getPpqPosition())
            hostPpq = *ppq;

        hostIsPlaying = position->getIsPlaying();
        publishedHostBpm.store (static_cast<float> (hostBpm), std::memory_order_relaxed);
    }
    else if (hostIsPlaying)
    {
        // An LV2 host sends the position only when the transport changes: in between, it has
        // moved on by the last block, at the tempo last given.
        hostTimeInSamples += samplesSinceTransport;
        hostPpq += static_cast<double> (samplesSinceTransport) * usableTempo (hostBpm) / (60.0 * currentSampleRate.load (std::memory_order_relaxed));
    }

    samplesSinceTransport = numSamples;
    publishedIsPlaying.store (hostIsPlaying, std::memory_order_relaxed);
}

Arpeggiator::Transport PlainSynthAudioProcessor::currentTransport() const noexcept
{
    Arpeggiator::Transport transport;
    transport.hostIsPlaying = hostIsPlaying;
    transport.hostBpm = usableTempo (hostBpm);
    transport.hostPpq = hostPpq;
    transport.hostTimeInSamples = hostTimeInSamples;
    transport.internalBpm = usableTempo (static_cast<double> (internalBpm.load (std::memory_order_relaxed)));
    return transport;
}

void PlainSynthAudioProcessor::announceParameterValues()
{
    if (wrapperType != wrapperType_LV2)
        return;

    // Reported as changed, each value reaches the wrapper's list of values to send.
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void PlainSynthAudioProcessor::saveSharedTempo()
{
    if (sharedTempo::save (sharedTempo::file(), internalBpm.load()) == sharedTempo::SaveResult::cannotCreate)
        showUserMessage (dataFolderPath, "Cannot save internalBPMShared.txt");
}

void PlainSynthAudioProcessor::loadSharedTempo()
{
    const auto legacy = legacyMakerDataPath (sharedTempo::file().getFileName());
    internalBpm.store (sharedTempo::load (fileOrLegacy (sharedTempo::file().getFullPathName(), legacy)));
}

//==============================================================================
juce::AudioProcessorEditor* PlainSynthAudioProcessor::createEditor()
{
    return new PlainSynthAudioProcessorEditor (*this);
}

void PlainSynthAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    stateBlock::write (parameterTree.copyState(), destData);
    saveSharedTempo();
}

void PlainSynthAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // An unusable block changes nothing and says nothing; the shared tempo loads regardless.
    if (const auto xml = stateBlock::read (data, sizeInBytes))
    {
        const SoundChangeMark::Scope changing (presetManager.soundChange);
        parameterTree.replaceState (stateBlock::sanitise (*xml, parameterTree));
        presetManager.adoptHostState (parameterTree.state);
        announceParameterValues();
    }

    loadSharedTempo();
}
