#pragma once

#include <juce_core/juce_core.h>

/** Replaces a file's content through a temporary file beside it, so that a write that fails
    halfway (full disk, crash) never leaves a truncated file in place of a good one.
    Returns false, and leaves the target untouched, when any step fails. */
bool replaceFileSafely (const juce::File& target, const void* data, size_t numBytes);

inline bool replaceFileSafely (const juce::File& target, const juce::String& text)
{
    const auto utf8 = text.toRawUTF8();
    return replaceFileSafely (target, utf8, std::strlen (utf8));
}
