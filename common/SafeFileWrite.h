#pragma once

#include <juce_core/juce_core.h>

/** Replaces a file's content through a hidden temporary file beside it (".NAME.saving", so a
    leftover never matches a library's "*.xml"), so that a write that fails halfway (full disk,
    crash) never leaves a truncated file in place of a good one. Only a regular file or a new
    path is ever replaced: a folder, device, pipe or socket in the way is left alone.
    Returns false with a one-line error, and leaves the target untouched, when any step fails. */
bool replaceFileSafely (const juce::File& target, const void* data, size_t numBytes, juce::String& error);

inline bool replaceFileSafely (const juce::File& target, const juce::String& text)
{
    const auto utf8 = text.toRawUTF8();
    juce::String error;
    return replaceFileSafely (target, utf8, std::strlen (utf8), error);
}
