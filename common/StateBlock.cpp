/*
 * Wraps the parameter tree as binary-wrapped XML and reads it back, then cleans a restored tree
 * before the parameters take it: sanitise keeps the last entry of each known parameter, passes
 * other children through ExtraChildren, and rewrites each known value as a finite number inside
 * its range.
 */
#include "StateBlock.h"

#include "XmlFile.h"

#include <cmath>
#include <map>

namespace stateBlock
{
namespace
{
/** Decides which children beside the parameter entries stay: the first record of each kind
    the preset manager keeps in the tree, then others in document order up to a count and a
    size, so that what a state or preset carries can always be written back as a preset. */
class ExtraChildren
{
public:
    bool keeps (const juce::XmlElement& child)
    {
        // Each record kind is exempt once: a second PROGRAM falls through to the count and size
        // limits like any unknown child, and exempt records add nothing to those totals.
        for (auto& record : records)
        {
            if (child.hasTagName (record.tag) && ! record.seen)
            {
                record.seen = true;
                return true;
            }
        }

        const auto bytes = approximateBytes (child);

        // A child too large to fit is dropped, yet a later smaller one may still be kept, since
        // the budget is checked child by child.
        if (keptCount < maximumExtraChildren && keptBytes + bytes <= maximumExtraBytes)
        {
            ++keptCount;
            keptBytes += bytes;
            return true;
        }

        ++droppedCount;
        return false;
    }

    void logDropped() const
    {
        if (droppedCount > 0)
            juce::Logger::writeToLog ("State: dropped " + juce::String (droppedCount) + " unknown element(s) beyond the first "
                                      + juce::String (maximumExtraChildren) + " or " + juce::String (static_cast<juce::int64> (maximumExtraBytes))
                                      + " bytes");
    }

private:
    struct Record
    {
        const char* tag;
        bool seen = false;
    };

    Record records[2] { { "PROGRAM" }, { "NOTES" } };
    int keptCount = 0, droppedCount = 0;
    size_t keptBytes = 0;

    /** About the bytes the element takes as text; nesting is bounded when it was parsed. */
    static size_t approximateBytes (const juce::XmlElement& element)
    {
        if (element.isTextElement())
            return element.getText().getNumBytesAsUTF8();

        // Counts the tag name twice plus five for the punctuation of a start and end tag, and four
        // per attribute: a tag A with attribute x of value 1 gives 2 + 5 + 1 + 1 + 4 = 13.
        auto bytes = 2 * element.getTagName().getNumBytesAsUTF8() + 5;

        for (int i = 0; i < element.getNumAttributes(); ++i)
            bytes += element.getAttributeName (i).getNumBytesAsUTF8() + element.getAttributeValue (i).getNumBytesAsUTF8() + 4;

        for (const auto* child : element.getChildIterator())
            bytes += approximateBytes (*child);

        return bytes;
    }
};

bool parsePlainNumber (const juce::String& text, double& result)
{
    const auto trimmed = text.trim();

    // Only digits, signs, points and exponent letters pass, so inf, nan and embedded spaces are
    // refused before conversion; the result must also be finite.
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

    // The text taken is the shorter of what follows the header and the stored length: 100 bytes
    // with a stored 200 give 92.
    const auto length = static_cast<size_t> (juce::jmin (sizeInBytes - 8, storedLength));
    const auto* text = static_cast<const char*> (data) + 8;

    juce::String error;
    return xmlFile::parseUntrusted (text, length, error);
}

juce::ValueTree sanitise (const juce::XmlElement& xml, juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier idAttribute ("id"), valueAttribute ("value");

    const auto parameterOf = [&] (const juce::XmlElement& child) { return parameters.getParameter (child.getStringAttribute (idAttribute)); };

    // Of duplicated parameter entries the last is the one the tree would apply.
    std::map<juce::RangedAudioParameter*, const juce::XmlElement*> lastEntries;

    for (const auto* child : xml.getChildIterator())
        if (auto* parameter = parameterOf (*child))
            lastEntries[parameter] = child;

    juce::XmlElement kept (xml.getTagName());

    for (int i = 0; i < xml.getNumAttributes(); ++i)
        kept.setAttribute (xml.getAttributeName (i), xml.getAttributeValue (i));

    ExtraChildren extras;

    for (const auto* child : xml.getChildIterator())
    {
        if (child->isTextElement())
            continue;

        auto* parameter = parameterOf (*child);

        // A parameter entry is copied only if it is the one recorded for its parameter;
        // ExtraChildren is asked only about other children, so they alone use its budget.
        if (parameter != nullptr ? lastEntries[parameter] == child : extras.keeps (*child))
            kept.addChildElement (new juce::XmlElement (*child));
    }

    extras.logDropped();
    auto tree = juce::ValueTree::fromXml (kept);

    for (auto child : tree)
    {
        auto* parameter = parameters.getParameter (child.getProperty (idAttribute).toString());

        if (parameter == nullptr || ! child.hasProperty (valueAttribute))
            continue; // the tree gives a parameter without a value its default

        const auto& range = parameter->getNormalisableRange();
        double stored = 0.0;
        const auto usable = parsePlainNumber (child.getProperty (valueAttribute).toString(), stored);
        const auto value = usable ? static_cast<float> (juce::jlimit<double> (range.start, range.end, stored))
                                  : parameter->convertFrom0to1 (parameter->getValue());

        // A value already in range and exactly a float is left as written; otherwise it is
        // replaced, so 1.5 in a 0 to 1 range becomes 1, and 0.1, not exactly a float, becomes the
        // nearest float.
        if (! usable || static_cast<double> (value) != stored)
            child.setProperty (valueAttribute, value, nullptr);
    }

    return tree;
}
} // namespace stateBlock
