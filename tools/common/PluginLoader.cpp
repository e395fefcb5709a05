/*
 * Turns a built plug-in binary into a running instance the way a host would, and describes what
 * that instance shows a host. loadPlugin checks the path and picks a format by the bundle's
 * extension. An LV2 bundle first needs a URI, which loadLv2Bundle finds by matching the folder's
 * search results against the bundle's manifest. Both formats then go through createFirst, which
 * instantiates the first type found. On every failure path the caller's error text is filled and
 * null is returned. The two helpers at the end only read an already loaded processor.
 */
#include "PluginLoader.h"

namespace hosting
{
namespace
{
// Asks the format for every plug-in type at the identifier and instantiates the first one; when
// the format finds types but cannot create the instance, the error comes from
// createInstanceFromDescription.
std::unique_ptr<juce::AudioPluginInstance> createFirst (juce::AudioPluginFormat& format,
                                                        const juce::String& identifier,
                                                        double sampleRate,
                                                        int blockSize,
                                                        juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, identifier);

    if (types.isEmpty())
    {
        // An empty list gets its own message, so the caller can tell "nothing found" from "found
        // but failed to create".
        error = "no " + format.getName() + " plug-in found in " + identifier;
        return nullptr;
    }

    return format.createInstanceFromDescription (*types.getFirst(), sampleRate, blockSize, error);
}

// The parent folder may hold other bundles too, so the search there can return URIs of plug-ins
// that are not in this one.
std::unique_ptr<juce::AudioPluginInstance> loadLv2Bundle (const juce::File& bundle,
                                                          double sampleRate,
                                                          int blockSize,
                                                          juce::String& error)
{
    juce::LV2PluginFormat format;

    // The format knows plug-ins by URI: read the ones this bundle's folder declares.
    const auto uris = format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
    // A missing manifest reads as empty text, so no URI matches and the bundle is reported as
    // declaring nothing.
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();

    // The first URI written as "<uri>" in the manifest wins; for example, two bundles side by side
    // yield two URIs, and only the one this manifest names is loaded.
    for (const auto& uri : uris)
        if (manifest.contains ("<" + uri + ">"))
            return createFirst (format, uri, sampleRate, blockSize, error);

    error = "no LV2 plug-in declared in " + bundle.getFullPathName();
    return nullptr;
}
} // namespace

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& binary,
                                                        double sampleRate,
                                                        int blockSize,
                                                        juce::String& error)
{
    // Checked before the extension, so a mistyped path reports "no such file" rather than a wrong
    // format.
    if (! binary.exists())
    {
        error = "no such file: " + binary.getFullPathName();
        return nullptr;
    }

    if (binary.hasFileExtension (".lv2"))
        return loadLv2Bundle (binary, sampleRate, blockSize, error);

    if (binary.hasFileExtension (".vst3"))
    {
        juce::VST3PluginFormat format;
        return createFirst (format, binary.getFullPathName(), sampleRate, blockSize, error);
    }

    error = "not a .vst3 or .lv2 bundle: " + binary.getFullPathName();
    return nullptr;
}

juce::StringArray describeBuses (const juce::AudioProcessor& processor)
{
    juce::StringArray lines;

    // All inputs are listed before all outputs; a processor with one stereo input bus and one
    // stereo output bus gives "input 0: <name> (2 channels)" and then "output 0: ...".
    for (const auto isInput : { true, false })
    {
        for (int i = 0; i < processor.getBusCount (isInput); ++i)
        {
            const auto* bus = processor.getBus (isInput, i);
            lines.add (juce::String (isInput ? "input " : "output ") + juce::String (i) + ": " + bus->getName()
                       + " (" + juce::String (bus->getNumberOfChannels()) + " channels)");
        }
    }

    return lines;
}

// Matched by name only, so a parameter of the plug-in's own called "Bypass" or "Program", or
// starting with "MIDI CC ", is treated as added by the wrapper as well.
bool isAddedByWrapper (const juce::AudioProcessorParameter& parameter)
{
    const auto name = parameter.getName (100);
    return name == "Bypass" || name == "Program" || name.startsWith ("MIDI CC ");
}
} // namespace hosting
