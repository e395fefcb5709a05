#include "XmlFile.h"

#include "GuardedFile.h"
#include "SafeFileWrite.h"

namespace xmlFile
{
namespace
{
// Counts element nesting without parsing; comments and the like may over-count, which only
// errs on the safe side.
bool nestsTooDeep (const char* text, size_t length)
{
    int depth = 0;

    for (size_t i = 0; i + 1 < length; ++i)
    {
        if (text[i] == '<')
        {
            const auto next = text[i + 1];

            if (next == '/')
                --depth;
            else if (next != '?' && next != '!' && ++depth > maximumNesting)
                return true;
        }
        else if (text[i] == '/' && text[i + 1] == '>')
        {
            --depth;
        }
    }

    return false;
}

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
    if (declaresDocumentType (text, length))
    {
        error = "holds a document type or entity declaration";
        return nullptr;
    }

    if (nestsTooDeep (text, length))
    {
        error = "nests deeper than " + juce::String (maximumNesting) + " levels";
        return nullptr;
    }

    juce::XmlDocument document (juce::String::fromUTF8 (text, static_cast<int> (length)));
    auto xml = document.getDocumentElement();

    if (xml == nullptr)
        error = "is not an XML file (" + document.getLastParseError() + ")";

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

bool write (const juce::XmlElement& xml, const juce::File& target, juce::String& error)
{
    juce::MemoryOutputStream text;
    xml.writeTo (text, {});
    return replaceFileSafely (target, text.getData(), text.getDataSize(), error);
}
} // namespace xmlFile
