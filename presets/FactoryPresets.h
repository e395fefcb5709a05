#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The factory presets, built into every binary that links the core library, so each format
    (and the renderer) can fill an empty user preset folder wherever it is installed. */
namespace kestrune::factoryPresets
{
struct EmbeddedFile
{
    const char* fileName;
    const unsigned char* data;
    size_t size;
};

const std::vector<EmbeddedFile>& embedded();

/** Writes every factory preset into folder, each through a temporary file. Returns the number
    written; failures are logged. */
int writeAll (const juce::File& folder);
} // namespace kestrune::factoryPresets
