#pragma once

#include <juce_core/juce_core.h>

/** The checks every file we read or write goes through, so that a pipe, a device, a link
    to either, or a file of absurd size can neither hang, exhaust memory nor be replaced. */
namespace guardedFile
{
/** Reads a whole file into result when it is a regular file (links followed) of at most
    maxBytes. Anything else is refused at once with a one-line error: a pipe is opened
    without waiting for a writer, and a device is never read. */
bool readSmallRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& result, juce::String& error);

/** True when writing may replace target: nothing exists there yet, or a regular file does
    (links followed). A folder, device, pipe or socket gives false and a one-line error. */
bool isReplaceableTarget (const juce::File& target, juce::String& error);

/** True when both paths exist and name the same file, however reached (links, "..",
    hard links). */
bool isSameFile (const juce::File& a, const juce::File& b);
} // namespace guardedFile
