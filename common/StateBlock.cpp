#include "StateBlock.h"

#include "XmlFile.h"

#include <cmath>

namespace stateBlock
{
namespace
{
bool parsePlainNumber (const juce::String& text, double& result)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789+-.eE"))
        return false;

    result = trimmed.getDoubleValue();
    return std::isfinite (result);
}
} // namespace

void write (const juce::ValueTree& state, juce::MemoryBlock& destination)
{
    if (const auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != 0x21324356)
        return {};

    const auto storedLength = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

    if (storedLength <= 0)
        return {};

    const auto length = static_cast<size_t> (juce::jmin (sizeInBytes - 8, storedLength));
    const auto* text = static_cast<const char*> (data) + 8;

    juce::String error;
    return xmlFile::parseUntrusted (text, length, error);
}

juce::ValueTree sanitise (const juce::XmlElement& xml, juce::AudioProcessorValueTreeState& parameters)
{
    auto tree = juce::ValueTree::fromXml (xml);
    static const juce::Identifier idAttribute ("id"), valueAttribute ("value");
    juce::StringArray seen;

    // Backwards, so the entry the tree would apply (the last of an id) is met first.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        auto child = tree.getChild (i);
        const auto id = child.getProperty (idAttribute).toString();
        auto* parameter = parameters.getParameter (id);

        if (parameter == nullptr)
            continue;

        if (seen.contains (id))
        {
            tree.removeChild (i, nullptr);
            continue;
        }

        seen.add (id);

        if (! child.hasProperty (valueAttribute))
            continue; // the tree gives it its default

        const auto& range = parameter->getNormalisableRange();
        double stored = 0.0;
        const auto usable = parsePlainNumber (child.getProperty (valueAttribute).toString(), stored);
        const auto value = usable ? static_cast<float> (juce::jlimit<double> (range.start, range.end, stored))
                                  : parameter->convertFrom0to1 (parameter->getValue());

        if (! usable || static_cast<double> (value) != stored)
            child.setProperty (valueAttribute, value, nullptr);
    }

    return tree;
}
} // namespace stateBlock
