#pragma once

#include <juce_core/juce_core.h>

/** Replaces a file's content through a hidden temporary file beside it, named for this writer
    alone (".NAME.saving-" with the process, the thread and a count, so a leftover never
    matches a library's "*.xml" and two writers never share one), written in full and then
    renamed over the target in one step. Readers meanwhile find the old content or the new,
    never a missing, empty or partial file; a write that fails (full disk, crash) leaves the
    previous file whole. Only a regular file or a new path is replaced, and a link to a regular
    file is written through (see guardedFile::findWriteDestination): a folder, device, pipe or
    socket in the way is left alone. Returns false with a one-line error, and leaves the target
    untouched, when any step fails. */
bool replaceFileSafely (const juce::File& target, const void* data, size_t numBytes, juce::String& error);

inline bool replaceFileSafely (const juce::File& target, const juce::String& text)
{
    const auto utf8 = text.toRawUTF8();
    juce::String error;
    return replaceFileSafely (target, utf8, std::strlen (utf8), error);
}
