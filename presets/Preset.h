#pragma once

#include "PresetMetadata.h"

#include <juce_core/juce_core.h>

namespace kestrune
{
/** One preset of the library: the file's root element (its tag set to the parameter tree's
    type) and the metadata read from it. */
class Preset : public juce::XmlElement
{
public:
    /** filePath empty: the built-in fallback, which is never written. The root's tag is kept
        as the file's own, for writing the file back. */
    Preset (const juce::XmlElement& root, const juce::String& filePath);

    PresetMetadata getMetadata() const { return { name, author, type, text }; }

    /** Takes the metadata, rebuilds this element around it and rewrites the preset's file;
        the sound stays the file's. Returns false when nothing was written. */
    bool updateMetadata (const PresetMetadata& metadata);

    juce::String name;
    juce::String author;
    juce::String type;
    juce::String text;
    juce::String filePath;

private:
    juce::String fileTag;

    JUCE_LEAK_DETECTOR (Preset)
};
} // namespace kestrune
