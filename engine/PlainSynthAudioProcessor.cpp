#include "PlainSynthAudioProcessor.h"

#include "DataFolder.h"
#include "PitchWheel.h"
#include "ProductInfo.h"
#include "UserMessage.h"
#include "ValueText.h"

PlainSynthAudioProcessor::PlainSynthAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameterTree (*this, &undoManager, productName, createParameterLayout())
{
    // The voice engine, global stages, tempo, arpeggiator and preset manager join here as they land.
    setPlayConfigDetails (0, 2, 44100.0, 512);

    dataFolderPath = makerDataPath (productName);
    dataFolder = juce::File (dataFolderPath);
    createDataFolder();

    programName = "no name";

    for (size_t i = 0; i < parameterTable.size(); ++i)
        rawValue[i] = parameterTree.getRawParameterValue (parameterTable[i].id);

    lastAppliedValue.fill (-1.0f);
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
        case ParameterText::delayTime:
            return Text ([this] (float v, int)
                         {
                             return valueText::delayTime (v, valueOrDefault (Param::fxsync) > 0.0f, delaySecondsInEffect.load());
                         });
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
            juce::AudioParameterFloatAttributes().withStringFromValueFunction (makeTextFunction (row.text))));
    }

    return layout;
}

//==============================================================================
const juce::String PlainSynthAudioProcessor::getName() const
{
    return productName;
}

void PlainSynthAudioProcessor::setCurrentProgram (int)
{
    updateHostDisplay();
}

const juce::String PlainSynthAudioProcessor::getProgramName (int)
{
    return programName;
}

void PlainSynthAudioProcessor::changeProgramName (int, const juce::String& newName)
{
    programName = newName;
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

    currentSampleRate = sampleRate;

    // Voices, output stage, space effects, LFO indicator, level follower and arpeggiator
    // are prepared here by the stages that bring them.
}

void PlainSynthAudioProcessor::releaseResources()
{
    keyboardState.allNotesOff (0);
    keyboardState.reset();

    // The space effects clear their state here once they exist.
}

//==============================================================================
void PlainSynthAudioProcessor::handleModWheel (int controllerValue)
{
    const auto target = juce::jlimit (0, Param::count - 1, juce::roundToInt (value (Param::mwtarget)));
    getParameters()[target]->setValueNotifyingHost (static_cast<float> (controllerValue) / 127.0f);
}

void PlainSynthAudioProcessor::scanMidi (const juce::MidiBuffer& midi)
{
    for (const auto metadata : midi)
    {
        if (metadata.samplePosition < 0)
            continue;

        const auto message = metadata.getMessage();

        if (message.isController() && message.getControllerNumber() == 1)
            handleModWheel (message.getControllerValue());
        else if (message.isPitchWheel())
            juce::ignoreUnused (pitchWheelFactor (message.getPitchWheelValue(), value (Param::pbrange))); // reaches the voices with the voice engine

        // Every event is handed to the synthesiser here once the voice engine exists.
    }
}

void PlainSynthAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();

    // 1. Outputs start silent.
    buffer.clear();

    // 2. Voice count follows numvoices (voice engine).
    // 3. Voices take the current parameter values (voice engine).

    // 4. On-screen keyboard: its notes join the block's MIDI, under its own lock.
    keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);

    // 5. Mod wheel, pitch wheel, and every event to the synthesiser's MIDI handler.
    scanMidi (midi);

    // 6. Arpeggiator settings, host transport and the arpeggiator's steps (tempo, arpeggiator).
    // 7. Sample-accurate render of the voices (voice engine).

    // 8. The plug-in emits no MIDI.
    midi.clear();

    // 9. Space effects when fxon is on.
    // 10. Output stage.
    // 11. Level follower.
    // 12. Output limiter.
    // 13. LFO indicator.
}

//==============================================================================
juce::AudioProcessorEditor* PlainSynthAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void PlainSynthAudioProcessor::getStateInformation (juce::MemoryBlock&)
{
    // Filled by the plug-in state.
}

void PlainSynthAudioProcessor::setStateInformation (const void*, int)
{
    // Filled by the plug-in state.
}
