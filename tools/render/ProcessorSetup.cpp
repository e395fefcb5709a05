#include "ProcessorSetup.h"

#include "engine/PlainSynthAudioProcessor.h"
#include "presets/PresetFile.h"

#include <cmath>
#include <limits>
#include <sstream>

namespace
{
bool checkReadableFile (const juce::File& file, const juce::String& what, juce::String& error)
{
    if (file.isDirectory())
    {
        error = what + " " + file.getFullPathName() + " is a folder";
        return false;
    }

    if (! file.existsAsFile())
    {
        error = "cannot find " + what + " " + file.getFullPathName();
        return false;
    }

    return true;
}

/** Shortest readable form: "6.5", "-25", "0.001", "1e+09". */
juce::String formatNumber (double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

juce::String describeRange (const juce::NormalisableRange<float>& range)
{
    return formatNumber (range.start) + " to " + formatNumber (range.end);
}
} // namespace

bool loadPreset (PlainSynthAudioProcessor& processor, const juce::String& argument, const juce::File& file, juce::String& error)
{
    auto& manager = processor.presetManager;

    if (file.existsAsFile())
    {
        const auto xml = kestrune::presetFile::readPresetXml (file);

        if (xml == nullptr)
        {
            error = "preset " + file.getFullPathName() + " is not an XML file";
            return false;
        }

        if (xml->getChildByName ("PARAM") == nullptr)
        {
            error = "preset " + file.getFullPathName() + " holds no PARAM entries";
            return false;
        }

        for (auto* preset : manager.getVisiblePresets())
        {
            if (juce::File (preset->filePath) == file)
            {
                manager.loadPreset (preset);
                return true;
            }
        }

        kestrune::Preset outside (*xml, file.getFullPathName());
        manager.loadPreset (&outside);
        manager.adoptHostState (processor.parameterTree.state); // forget the temporary preset
        return true;
    }

    if (file.isDirectory())
    {
        error = "preset " + file.getFullPathName() + " is a folder";
        return false;
    }

    for (auto* preset : manager.getVisiblePresets())
    {
        if (preset->name.equalsIgnoreCase (argument))
        {
            manager.loadPreset (preset);
            return true;
        }
    }

    error = "cannot find preset " + argument + " (neither a file nor a preset name; see --list-presets)";
    return false;
}

juce::StringArray listPresets (PlainSynthAudioProcessor& processor)
{
    juce::StringArray lines;

    for (const auto* preset : processor.presetManager.getVisiblePresets())
        lines.add (preset->name + "\t" + preset->type + "\t" + preset->author);

    return lines;
}

bool loadStateFile (juce::AudioProcessor& processor, const juce::File& file, juce::String& error)
{
    if (! checkReadableFile (file, "state file", error))
        return false;

    juce::MemoryBlock state;

    if (! file.loadFileAsData (state))
    {
        error = "cannot read state file " + file.getFullPathName();
        return false;
    }

    if (state.getSize() > static_cast<size_t> (std::numeric_limits<int>::max()))
    {
        error = "state file " + file.getFullPathName() + " is too large";
        return false;
    }

    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    return true;
}

bool applyParameterSettings (juce::AudioProcessorValueTreeState& parameters,
                             const juce::Array<ParameterSetting>& settings,
                             juce::String& error,
                             juce::StringArray* notes)
{
    for (const auto& setting : settings)
    {
        auto* parameter = parameters.getParameter (setting.id);

        if (parameter == nullptr)
        {
            error = "unknown parameter id \"" + setting.id + "\"";
            return false;
        }

        const auto& range = parameter->getNormalisableRange();

        // The table's limits are floats: a limit typed exactly must not fall outside by rounding.
        const auto tolerance = 1.0e-6 * (static_cast<double> (range.end) - range.start);

        if (setting.value < range.start - tolerance || setting.value > range.end + tolerance)
        {
            error = "value " + formatNumber (setting.value) + " of " + setting.id + " is outside its range "
                    + describeRange (range);
            return false;
        }
    }

    for (const auto& setting : settings)
    {
        auto* parameter = parameters.getParameter (setting.id);
        const auto& range = parameter->getNormalisableRange();
        const auto value = juce::jlimit (range.start, range.end, static_cast<float> (setting.value));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));

        // Stepped parameters snap, so a value between steps is not what the render uses.
        const auto taken = range.convertFrom0to1 (parameter->getValue());
        const auto tolerance = 1.0e-6 * (static_cast<double> (range.end) - range.start);

        if (notes != nullptr && std::abs (taken - setting.value) > tolerance)
            notes->add (setting.id + " takes steps of " + formatNumber (range.interval) + ": set to "
                        + formatNumber (taken) + " instead of " + formatNumber (setting.value));
    }

    return true;
}
