#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in state block: the parameter tree as single-line XML in the framework's binary
    wrapper ("VC2!", little-endian length, UTF-8 text, a zero byte). */
namespace stateBlock
{
void write (const juce::ValueTree& state, juce::MemoryBlock& destination);

/** The XML inside a block, or nothing when the block is too short, lacks the magic number,
    stores a length of 0 or less, or holds text that xmlFile::parseUntrusted refuses. A stored
    length larger than the data is cut to the data. */
std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);

/** Unknown children a restored tree may carry beside its parameter entries and its PROGRAM
    and NOTES records: a newer version's additions survive, a flood of them does not. */
inline constexpr int maximumExtraChildren = 64;
inline constexpr size_t maximumExtraBytes = 64 * 1024;

/** The restored tree with every known parameter's value made usable before the parameter
    tree sees it: numbers clamped into their ranges, anything else replaced by the value in
    force. Of duplicated parameter entries only the last stays, the one the tree would use.
    Of the other children the first PROGRAM and NOTES stay, and the rest in document order up
    to maximumExtraChildren and maximumExtraBytes; what is dropped beyond them is logged. */
juce::ValueTree sanitise (const juce::XmlElement& xml, juce::AudioProcessorValueTreeState& parameters);
} // namespace stateBlock
