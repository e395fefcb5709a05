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

/** Where a write meant for target goes: target itself when it is a regular file or a new
    path; when it is a link, the regular file the link leads to (the link stays a link), if
    the folder holding that file may be written. Anything else gives false and a one-line
    error naming what is in the way. */
bool findWriteDestination (const juce::File& target, juce::File& destination, juce::String& error);

/** Puts the file at from in the place of to with one rename, so a reader finds the old file
    or the new one, never neither and never a part. A failure deletes and truncates nothing. */
bool replaceByRename (const juce::File& from, const juce::File& to, juce::String& error);

/** The longest file name, in bytes, the file system holding folder takes (NAME_MAX). */
size_t maximumNameBytes (const juce::File& folder);

/** The longest start of text that takes at most maxBytes in UTF-8, never cutting a character. */
juce::String leadingBytes (const juce::String& text, size_t maxBytes);
} // namespace guardedFile
