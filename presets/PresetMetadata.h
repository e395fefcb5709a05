#pragma once

#include <juce_core/juce_core.h>

namespace kestrune
{
/** What a preset says about itself besides its sound: the PROGRAM record and the notes. */
struct PresetMetadata
{
    juce::String name;
    juce::String author;
    juce::String type;
    juce::String text;

    bool operator== (const PresetMetadata& other) const
    {
        return name == other.name && author == other.author && type == other.type && text == other.text;
    }

    bool operator!= (const PresetMetadata& other) const { return ! operator== (other); }
};
} // namespace kestrune
