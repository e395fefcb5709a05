#pragma once

#include <juce_core/juce_core.h>

/** How deep a document's elements nest, found without the framework's parser (which recurses
    once a level and so must not see a document nested deeper than a thread's stack allows). */
namespace xmlNesting
{
struct Measure
{
    /** The deepest element level met (the root is level 1, an empty-element tag counts as a
        level); limit + 1 when reading stopped there. */
    int depth = 0;

    /** Why the text is refused as a document, empty when it is not. */
    juce::String problem;
};

/** Reads the markup of text as XML defines it: character data (where "/>" and ">" are plain
    text), references, attribute values in either quote, comments, CDATA sections, processing
    instructions, a document type declaration, start, end and empty-element tags. Reading ends
    with the root element, as the parser's does, or as soon as a level deeper than limit opens,
    so the time is linear in the text's size.

    Markup the parser would read differently from XML (a malformed reference, a '<' that opens
    nothing, a tag holding something other than attributes) gives a problem instead of a depth
    the parser might not keep to. The text is taken as the parser takes it: up to its first
    zero character. */
Measure measure (const juce::String& text, int limit);
} // namespace xmlNesting
