#include "XmlFile.h"

#include "GuardedFile.h"
#include "SafeFileWrite.h"
#include "XmlNesting.h"

#include <cstring>

namespace xmlFile
{
namespace
{
// Any "<!DOCTYPE" or "<!ENTITY", in any letter case and wherever it stands (a comment
// included): none of our files has one.
bool declaresDocumentType (const char* text, size_t length)
{
    const auto startsWithWord = [&] (size_t at, const char* word)
    {
        for (; *word != 0; ++word, ++at)
            if (at >= length || juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (text[at])) != *word)
                return false;

        return true;
    };

    for (size_t i = 0; i + 1 < length; ++i)
        if (text[i] == '<' && text[i + 1] == '!' && (startsWithWord (i + 2, "DOCTYPE") || startsWithWord (i + 2, "ENTITY")))
            return true;

    return false;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseUntrusted (const char* text, size_t length, juce::String& error)
{
    // Editors on some systems start a UTF-8 file with a byte-order mark; it is no part of the text.
    if (length >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
    {
        text += 3;
        length -= 3;
    }

    if (declaresDocumentType (text, length))
    {
        error = "holds a document type or entity declaration";
        return nullptr;
    }

    // Decoded once, and measured as the parser will read it. The zero after the data stops the
    // decoder at a character cut short by the end.
    juce::MemoryBlock terminated (text, length);
    terminated.append ("", 1);
    const auto document = juce::String::fromUTF8 (static_cast<const char*> (terminated.getData()), static_cast<int> (length));
    const auto nesting = xmlNesting::measure (document, maximumNesting);

    if (nesting.depth > maximumNesting)
    {
        error = "nests deeper than " + juce::String (maximumNesting) + " levels";
        return nullptr;
    }

    if (nesting.problem.isNotEmpty())
    {
        error = "is not an XML file (" + nesting.problem + ")";
        return nullptr;
    }

    juce::XmlDocument parser (document);
    auto xml = parser.getDocumentElement();

    if (xml == nullptr)
    {
        const auto reason = parser.getLastParseError();
        error = "is not an XML file (" + (reason.isNotEmpty() ? reason : juce::String ("no element found")) + ")";
    }

    return xml;
}

std::unique_ptr<juce::XmlElement> read (const juce::File& file, juce::String& error, size_t maxBytes)
{
    juce::MemoryBlock data;

    if (! guardedFile::readSmallRegularFile (file, maxBytes, data, error))
        return nullptr;

    auto xml = parseUntrusted (static_cast<const char*> (data.getData()), data.getSize(), error);

    if (xml == nullptr)
        error = file.getFullPathName() + " " + error;

    return xml;
}

bool write (const juce::XmlElement& xml, const juce::File& target, juce::String& error, size_t maxBytes)
{
    juce::MemoryOutputStream text;
    xml.writeTo (text, {});

    // What read would refuse is not written: the file in place stays the one the user has.
    if (text.getDataSize() > maxBytes)
    {
        error = "would be " + juce::String (static_cast<juce::int64> (text.getDataSize())) + " bytes, more than the "
                + juce::String (static_cast<juce::int64> (maxBytes)) + " a file may have: nothing written";
        return false;
    }

    return replaceFileSafely (target, text.getData(), text.getDataSize(), error);
}
} // namespace xmlFile
