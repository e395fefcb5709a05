#pragma once

#include <juce_core/juce_core.h>

/** XML from outside (preset files, host states, settings) read without trusting it, and XML
    files written safely. */
namespace xmlFile
{
/** Deeper than any file or state of ours: the parser and the value trees recurse, and a host
    thread's stack may be small. */
inline constexpr int maximumNesting = 64;

/** Preset, state and settings files are a few kilobytes; this leaves ample room. */
inline constexpr size_t maximumFileBytes = 4 * 1024 * 1024;

/** Parses UTF-8 text (a leading byte-order mark skipped), refusing with nullptr and a one-line
    error a document type declaration (entities could expand without end, and the parser
    expands them recursively), nesting deeper than maximumNesting and markup the parser would
    read otherwise than XML does (see xmlNesting::measure), all before the parser sees the
    text. The error always names a reason. */
std::unique_ptr<juce::XmlElement> parseUntrusted (const char* text, size_t length, juce::String& error);

/** Reads and parses a file through the guards above and those of guardedFile. */
std::unique_ptr<juce::XmlElement> read (const juce::File& file, juce::String& error, size_t maxBytes = maximumFileBytes);

/** Writes xml with the framework's default text format through replaceFileSafely, unless the
    text is larger than maxBytes (what read takes): then nothing is written and false returned. */
bool write (const juce::XmlElement& xml, const juce::File& target, juce::String& error, size_t maxBytes = maximumFileBytes);
} // namespace xmlFile
