/*
 * Prepares a processor before a render: loads a preset by file path or library name, restores a
 * host state file, applies plain-valued parameter settings, and lists the preset library in
 * terminal-safe text. The loading functions return false with a one-line error, and each finishes
 * its checks before it touches the processor, so a false return leaves the processor as it was.
 * formatNumber and describeRange only shape numbers for those messages and notes.
 */
#include "ProcessorSetup.h"

#include "common/GuardedFile.h"
#include "engine/PlainSynthAudioProcessor.h"
#include "common/StateBlock.h"
#include "presets/PresetFile.h"

#include <cmath>
#include <sstream>

namespace
{
/** Shortest readable form: "6.5", "-25", "0.001", "1e+09". */
juce::String formatNumber (double value)
{
    // The stream's default precision is six significant digits, so 0.1234567 prints as "0.123457";
    // the text is for messages only, never read back.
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

    // A path to an existing file is tried before any library name, so a file in the working folder
    // named like a preset wins over the library entry.
    if (file.existsAsFile())
    {
        juce::String reason;
        const auto xml = kestrune::presetFile::readPresetXml (file, &reason);

        if (xml == nullptr)
        {
            error = "preset " + reason;
            return false;
        }

        if (xml->getChildByName ("PARAM") == nullptr)
        {
            error = "preset " + file.getFullPathName() + " holds no PARAM entries";
            return false;
        }

        // A file that is itself in the library is loaded through its library entry, matched by
        // comparing the resolved paths as files.
        for (auto* preset : manager.getVisiblePresets())
        {
            if (juce::File (preset->filePath) == file)
            {
                manager.loadPreset (preset);
                return true;
            }
        }

        // Built from the XML already read and checked above, with the full path as its source,
        // rather than added to the library list.
        kestrune::Preset outside (*xml, file.getFullPathName());
        manager.loadPreset (&outside);
        manager.adoptHostState (processor.parameterTree.state); // forget the temporary preset
        return true;
    }

    // Reached only when no file exists at the path; a folder is refused here rather than looked up
    // as a preset name.
    if (file.isDirectory())
    {
        error = "preset " + file.getFullPathName() + " is a folder";
        return false;
    }

    // The first visible preset whose name matches, ignoring case, is loaded; a later preset with
    // the same name is never reached.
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

juce::String escapeForTerminal (const juce::String& text)
{
    juce::String escaped;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        switch (c)
        {
            case '\\': escaped << "\\\\"; break;
            case '\t': escaped << "\\t"; break;
            case '\n': escaped << "\\n"; break;
            case '\r': escaped << "\\r"; break;
            default:
                // Control characters would reach the terminal as commands (ESC and CSI start
                // escape sequences): each is shown by its number instead.
                if (c < 0x20 || c == 0x7f)
                    escaped << "\\x" << juce::String::toHexString (static_cast<int> (c)).paddedLeft ('0', 2);
                else if (c >= 0x80 && c <= 0x9f)
                    escaped << "\\u{" << juce::String::toHexString (static_cast<int> (c)) << "}";
                else
                    escaped << juce::String::charToString (c);
        }
    }

    return escaped;
}

juce::StringArray listPresets (PlainSynthAudioProcessor& processor)
{
    juce::StringArray lines;

    // Escaping tabs inside each field keeps exactly three tab-separated columns on every line.
    for (const auto* preset : processor.presetManager.getVisiblePresets())
        lines.add (escapeForTerminal (preset->name) + "\t" + escapeForTerminal (preset->type) + "\t" + escapeForTerminal (preset->author));

    return lines;
}

bool loadStateFile (juce::AudioProcessor& processor, const juce::File& file, juce::String& error)
{
    // The folder test comes first because a folder also passes exists() below.
    if (file.isDirectory())
    {
        error = "state file " + file.getFullPathName() + " is a folder";
        return false;
    }

    if (! file.exists())
    {
        error = "cannot find state file " + file.getFullPathName();
        return false;
    }

    juce::MemoryBlock state;

    // The size limit is enforced while reading, and the reader's own error is kept after the
    // prefix.
    if (! guardedFile::readSmallRegularFile (file, maximumStateFileBytes, state, error))
    {
        error = "cannot read state file: " + error;
        return false;
    }

    // A host would silently keep its sound; asked for this state, the render must not.
    if (stateBlock::read (state.getData(), static_cast<int> (state.getSize())) == nullptr)
    {
        error = "state file " + file.getFullPathName() + " holds no usable state";
        return false;
    }

    // The same bytes just checked are handed over whole.
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    return true;
}

bool applyParameterSettings (juce::AudioProcessorValueTreeState& parameters,
                             const juce::Array<ParameterSetting>& settings,
                             juce::String& error,
                             juce::StringArray* notes)
{
    // First pass only checks every setting, so a bad one late in the list cannot leave the earlier
    // ones already applied.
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

        // Example: for a range 0 to 1 the tolerance is 1e-6, so 1.0000001 is accepted and then
        // clamped to 1 in the second pass.
        if (setting.value < range.start - tolerance || setting.value > range.end + tolerance)
        {
            error = "value " + formatNumber (setting.value) + " of " + setting.id + " is outside its range "
                    + describeRange (range);
            return false;
        }
    }

    // Second pass applies the settings in order, so a repeated id ends at its last value;
    // getParameter cannot return null here because the first pass checked the same ids.
    for (const auto& setting : settings)
    {
        auto* parameter = parameters.getParameter (setting.id);
        const auto& range = parameter->getNormalisableRange();
        // Clamping pulls a value accepted within the tolerance back inside the range before it is
        // normalised.
        const auto value = juce::jlimit (range.start, range.end, static_cast<float> (setting.value));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));

        // Stepped parameters snap, so a value between steps is not what the render uses.
        const auto taken = range.convertFrom0to1 (parameter->getValue());
        // The value is read back from the parameter, so a stepped range holding 2 after being
        // asked for 2.4 differs by 0.4, beyond the tolerance, and gets a note.
        const auto tolerance = 1.0e-6 * (static_cast<double> (range.end) - range.start);

        if (notes != nullptr && std::abs (taken - setting.value) > tolerance)
            notes->add (setting.id + " takes steps of " + formatNumber (range.interval) + ": set to "
                        + formatNumber (taken) + " instead of " + formatNumber (setting.value));
    }

    return true;
}
