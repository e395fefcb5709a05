#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Which presets of a library must take another name so that every name is shown once. */
namespace kestrune::duplicateNames
{
struct Entry
{
    juce::String name;
    juce::int64 modifiedNanoseconds = 0; // the file's modification time, finer than a millisecond
    bool isFactory = false;               // a factory preset keeps its name whatever copies of it exist
};

/** For each entry (in scan order) the new name it must take, or an empty text to keep its
    own. Of the entries sharing a name, the one that keeps it is a factory preset, otherwise
    the oldest file (the others are its copies), ties going to scan order. A copy is named
    after the name without any " (N)" ending, followed by " (N)" with the smallest N from 2 that
    no entry uses: a copy of "Pad (2)" becomes "Pad (3)", not "Pad (2) (2)". Once every name
    is distinct, nothing is renamed. */
std::vector<juce::String> resolve (const std::vector<Entry>& entries);

/** The name without a trailing " (N)", N a whole number of at least 2. */
juce::String baseName (const juce::String& name);
} // namespace kestrune::duplicateNames
