// Untrusted XML: declarations that expand without end and nesting that exhausts the stack are
// refused before the parser sees them; ordinary documents read as before.
#include "common/XmlFile.h"

#include <gtest/gtest.h>

namespace
{
juce::String nested (int levels)
{
    return juce::String::repeatedString ("<a>", levels) + juce::String::repeatedString ("</a>", levels);
}

struct XmlCase
{
    const char* label;
    juce::String text;
    bool accepted;
};
} // namespace

TEST (XmlFile, RefusesDeclarationsAndDeepNestingAndReadsTheRest)
{
    const juce::String laughs = "<?xml version=\"1.0\"?><!DOCTYPE t [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">]><t a=\"&d;&d;&d;&d;\"/>";

    const XmlCase cases[] = {
        { "a self-referencing entity", "<!DOCTYPE t [<!ENTITY a \"&a;\">]><t a=\"&a;\"/>", false },
        { "expanding entities", laughs, false },
        { "an entity in element text", "<!DOCTYPE t [<!ENTITY x \"<t/>\">]><t>&x;</t>", false },
        { "a declaration in lower case", "<!doctype t><t/>", false },
        { "an entity declaration without document type", "<t><!ENTITY a \"b\"></t>", false },
        { "100000 levels", nested (100000), false },
        { "65 levels", nested (65), false },
        { "64 levels", nested (64), true },
        { "an unknown entity reference, read as plain text", "<t a=\"&nothing;\"/>", true },
        { "a preset with predefined and numeric references", "<?xml version=\"1.0\"?><Tarnowick><PROGRAM NAME=\"a &amp; b &#233;\"/>"
                                                             "<NOTES>free text</NOTES></Tarnowick>", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::String error;
        const auto xml = xmlFile::parseUntrusted (c.text.toRawUTF8(), c.text.getNumBytesAsUTF8(), error);
        EXPECT_EQ (xml != nullptr, c.accepted) << error;
        EXPECT_EQ (error.isEmpty(), c.accepted) << error;
    }
}

TEST (XmlFile, AWrittenFileReadsBackWithItsTextContent)
{
    const auto file = juce::File::createTempFile (".xml");
    juce::XmlElement root ("Settings");
    root.createNewChildElement ("NOTES")->addTextElement ("free text");
    juce::String error;

    ASSERT_TRUE (xmlFile::write (root, file, error)) << error;
    const auto read = xmlFile::read (file, error);
    ASSERT_NE (read, nullptr) << error;
    EXPECT_TRUE (read->isEquivalentTo (&root, false));

    EXPECT_EQ (xmlFile::read (file, error, 10), nullptr) << "over the size limit";
    EXPECT_TRUE (error.contains ("too large")) << error;
    file.deleteFile();
}
