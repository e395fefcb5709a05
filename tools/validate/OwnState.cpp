/*
 * Lets a state block be taken from an instance in one format and restored into an instance in
 * another, by finding the plug-in's own block inside what each hosted instance's
 * getStateInformation returns. formatOf chooses the path from the hosted format name. For VST3,
 * the block is base64 text in an IComponent XML element, and withoutVst3Trailer strips the
 * wrapper's trailer from it. For LV2, it is a base64 literal inside a state string, located by
 * lv2StateLiteral. Any other processor's block is used as it is. restoreOwnState fetches the
 * instance's current host block as a template, puts the new block in place, and passes the result
 * to setStateInformation.
 */
#include "OwnState.h"

namespace validate
{
namespace
{
// The VST3 wrapper appends [int64 0][private data][int64 size]"JUCEPrivateData" to the block.
const juce::String vst3TrailerMagic ("JUCEPrivateData");

// The LV2 wrapper keeps the block in base64 as a string property ending in this.
const juce::String lv2StateProperty (":StateString>");

juce::String formatOf (juce::AudioProcessor& processor)
{
    // A processor that is not an AudioPluginInstance gets an empty name, so it takes neither the
    // VST3 path nor the LV2 path.
    if (auto* hosted = dynamic_cast<juce::AudioPluginInstance*> (&processor))
        return hosted->getPluginDescription().pluginFormatName;

    return {};
}

juce::MemoryBlock withoutVst3Trailer (const juce::MemoryBlock& component)
{
    const auto magicSize = static_cast<size_t> (vst3TrailerMagic.length());
    auto size = component.getSize();

    // Anything shorter than the magic plus two int64 fields (15 + 16 = 31 bytes) cannot carry the
    // trailer and is returned unchanged.
    if (size < magicSize + 2 * sizeof (juce::int64))
        return component;

    const auto* bytes = static_cast<const char*> (component.getData());

    if (juce::String (bytes + size - magicSize, magicSize) != vst3TrailerMagic)
        return component;

    juce::int64 privateSize = 0;
    // memcpy reads the size field from a position that may be unaligned, in the machine's byte
    // order.
    std::memcpy (&privateSize, bytes + size - magicSize - sizeof (juce::int64), sizeof (juce::int64));
    // This removes the magic, the size field, the private data and the leading zero int64. For a
    // 100-byte stream with 20 private bytes, 100 − (15 + 8 + 20 + 8) leaves 49 bytes.
    size -= magicSize + sizeof (juce::int64) + static_cast<size_t> (privateSize) + sizeof (juce::int64);
    return { bytes, size };
}

/** Range of the base64 literal of the LV2 state property in a state string: [start, end). */
juce::Range<int> lv2StateLiteral (const juce::String& text)
{
    const auto property = text.indexOf (lv2StateProperty);

    if (property < 0)
        return {};

    // If no quote follows, indexOfChar gives −1, so start becomes 0 and fails the start > 0 test
    // below.
    const auto start = text.indexOfChar (property, '"') + 1;
    const auto end = text.indexOfChar (start, '"');
    // A missing closing quote or an empty literal both give an empty range, which callers treat as
    // having no state.
    return start > 0 && end > start ? juce::Range<int> (start, end) : juce::Range<int>();
}
} // namespace

juce::MemoryBlock ownState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock hostBlock;
    processor.getStateInformation (hostBlock);
    const auto format = formatOf (processor);

    if (format == "VST3")
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (hostBlock.getData(), static_cast<int> (hostBlock.getSize()));

        // If the XML or its IComponent child is missing, the result is an empty block rather than
        // the raw host data.
        if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
            return {};

        juce::MemoryBlock component;
        component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
        return withoutVst3Trailer (component);
    }

    if (format == "LV2")
    {
        const auto text = hostBlock.toString();
        const auto literal = lv2StateLiteral (text);

        juce::MemoryBlock block;

        // If no literal is found, an empty block is returned.
        if (! literal.isEmpty())
            block.fromBase64Encoding (text.substring (literal.getStart(), literal.getEnd()));

        return block;
    }

    // Processors that are not hosted, and any other format, hand back their block directly.
    return hostBlock;
}

bool restoreOwnState (juce::AudioProcessor& processor, const juce::MemoryBlock& state)
{
    const auto format = formatOf (processor);

    if (format == "VST3")
    {
        juce::MemoryBlock hostBlock;
        processor.getStateInformation (hostBlock);
        // The current state serves as a template, so every XML child other than the component
        // stream is kept.
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostBlock.getData(), static_cast<int> (hostBlock.getSize()));

        if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
            return false;

        // Without the trailer the wrapper reads the whole stream as the plug-in's block.
        auto* component = xml->getChildByName ("IComponent");
        component->deleteAllTextElements();
        component->addTextElement (state.toBase64Encoding());

        // The second argument deletes the removed child, so only the component part is restored.
        if (auto* controller = xml->getChildByName ("IEditController"))
            xml->removeChildElement (controller, true);

        juce::MemoryBlock rebuilt;
        // The edited XML is written back in the same binary form that getXmlFromBinary read.
        juce::AudioProcessor::copyXmlToBinary (*xml, rebuilt);
        processor.setStateInformation (rebuilt.getData(), static_cast<int> (rebuilt.getSize()));
        return true;
    }

    if (format == "LV2")
    {
        juce::MemoryBlock hostBlock;
        processor.getStateInformation (hostBlock);
        const auto text = hostBlock.toString();
        const auto literal = lv2StateLiteral (text);

        if (literal.isEmpty())
            return false;

        // Only the text between the quotes is replaced; the rest of the host's string stays as it
        // was.
        const auto rebuilt = text.replaceSection (literal.getStart(), literal.getLength(), state.toBase64Encoding());
        // The UTF-8 bytes are passed without the terminating null.
        processor.setStateInformation (rebuilt.toRawUTF8(), static_cast<int> (rebuilt.getNumBytesAsUTF8()));
        return true;
    }

    // Any other processor receives the block exactly as given.
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    return true;
}
} // namespace validate
