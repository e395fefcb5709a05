/*
 * Writes, once per requested count, a temporary folder of that many preset files built from a
 * fresh processor's default parameter state. Every later call with the same count returns that
 * same folder, which is kept in a function-local static map.
 */
#pragma once

#include "BenchSupport.h"

#include "presets/PresetFile.h"

#include <map>

namespace bench
{
/** A folder of numbered presets, made once per size and removed at exit. */
inline const juce::File& libraryOf (int count)
{
    static std::map<int, juce::TemporaryFile> folders;
    auto& folder = folders[count];

    // Only the first call for a count writes files; later calls find the folder already made and
    // skip straight to returning it.
    if (! folder.getFile().isDirectory())
    {
        folder.getFile().createDirectory();
        PlainSynthAudioProcessor processor;
        const auto state = processor.parameterTree.copyState();
        const char* types[] = { "Pad", "Keys", "Bass", "Lead", "Arp", "Drone", "FX", "Pluck" };

        for (int i = 0; i < count; ++i)
        {
            // Type and author cycle with i: preset 9 gets types[9 % 8] = "Keys", and every third
            // preset (i % 3 == 0) gets the first author.
            const kestrune::PresetMetadata metadata { "Preset " + juce::String (i), i % 3 == 0 ? "Ilse Varga" : "Tomas Reed",
                                                      types[i % 8], "bench" };
            kestrune::presetFile::writePresetTree (kestrune::presetFile::makePresetTree (metadata, state),
                                                   folder.getFile().getChildFile ("p" + juce::String (i) + ".xml"));
        }
    }

    return folder.getFile();
}

} // namespace bench
