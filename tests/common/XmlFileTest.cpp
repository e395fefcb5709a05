// Untrusted XML: declarations that expand without end and nesting that exhausts the stack are
// refused before the parser sees them; ordinary documents read as before.
#include "common/XmlFile.h"

#include <gtest/gtest.h>

namespace
{
// Opening tags, then closing tags, with no root around them, so the depth equals levels.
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
    // Each entity expands to eight of the one before: a is 10 characters, b 80, c 640, d 5120. The
    // attribute holds four of d, 20480 characters from a short text. Like every case with a
    // declaration, it must be refused.
    const juce::String laughs = "<?xml version=\"1.0\"?><!DOCTYPE t [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">]><t a=\"&d;&d;&d;&d;\"/>";

    // Any DOCTYPE or ENTITY declaration is refused, in either letter case and even outside a
    // document type. 65 levels are one too many while 64 pass, and references the parser knows or
    // leaves as text are accepted.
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
        // An error is set exactly when the document is refused.
        EXPECT_EQ (error.isEmpty(), c.accepted) << error;
    }
}

TEST (XmlFile, AWrittenFileReadsBackWithItsTextContent)
{
    const auto file = juce::File::createTempFile (".xml");
    juce::XmlElement root ("Settings");
    root.createNewChildElement ("NOTES")->addTextElement ("free text");
    juce::String error;

    // Writing then reading must give an equivalent tree, the NOTES text included; false makes
    // attribute order count.
    ASSERT_TRUE (xmlFile::write (root, file, error)) << error;
    const auto read = xmlFile::read (file, error);
    ASSERT_NE (read, nullptr) << error;
    EXPECT_TRUE (read->isEquivalentTo (&root, false));

    // The third argument caps the bytes read, and the written file is well over 10.
    EXPECT_EQ (xmlFile::read (file, error, 10), nullptr) << "over the size limit";
    EXPECT_TRUE (error.contains ("too large")) << error;
    file.deleteFile();
}

TEST (XmlFile, AByteOrderMarkIsReadPastWhereverXmlIsRead)
{
    const juce::String document ("<?xml version=\"1.0\"?><Tarnowick><PROGRAM NAME=\"Windows Pad\"/></Tarnowick>");
    const auto file = juce::File::createTempFile (".xml");
    // These three bytes are the byte-order mark; both xmlFile::read and parseUntrusted must skip
    // it.
    juce::MemoryBlock bytes ("\xef\xbb\xbf", 3);
    bytes.append (document.toRawUTF8(), document.getNumBytesAsUTF8());
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    juce::String error;
    const auto read = xmlFile::read (file, error);
    ASSERT_NE (read, nullptr) << error;
    EXPECT_EQ (read->getChildByName ("PROGRAM")->getStringAttribute ("NAME"), "Windows Pad");

    const auto parsed = xmlFile::parseUntrusted (static_cast<const char*> (bytes.getData()), bytes.getSize(), error);
    EXPECT_NE (parsed, nullptr) << error;
    file.deleteFile();
}

TEST (XmlFile, EveryRefusalNamesItsReason)
{
    // The sizes are given explicitly so the zero bytes inside the literals are kept. Each case
    // must be refused with a reason that contains no "()".
    const struct { const char* label; juce::MemoryBlock bytes; } cases[] = {
        { "nothing", {} },
        { "a byte-order mark alone", juce::MemoryBlock ("\xef\xbb\xbf", 3) },
        { "white space", juce::MemoryBlock ("  \n", 3) },
        { "plain words", juce::MemoryBlock ("no markup", 9) },
        { "a mark in UTF-16", juce::MemoryBlock ("\xff\xfe<\0a\0/\0>\0", 10) },
        { "an element left open", juce::MemoryBlock ("<a><b>", 6) },
        { "a zero byte inside the root", juce::MemoryBlock ("<a>\0</a>", 8) },
        // An invalid UTF-8 sequence decodes to a character that ends the text for the parser.
        { "invalid UTF-8 before each '<'", juce::MemoryBlock ("<a>\xc0</a>\xc0</a>", 12) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::String error;
        EXPECT_EQ (xmlFile::parseUntrusted (static_cast<const char*> (c.bytes.getData()), c.bytes.getSize(), error), nullptr);
        EXPECT_TRUE (error.isNotEmpty());
        EXPECT_FALSE (error.contains ("()")) << error;
    }
}

TEST (XmlFile, AFileLargerThanReadTakesIsNotWrittenAndTheOldOneStays)
{
    // A fresh folder, so the count below sees only kept.xml.
    const auto folder = juce::File::createTempFile ("xml-write-limit");
    folder.createDirectory();
    const auto file = folder.getChildFile ("kept.xml");
    ASSERT_TRUE (file.replaceWithText ("<old/>"));

    juce::XmlElement root ("Tarnowick");
    // The 5000-character attribute makes the document larger than 4096 bytes but smaller than
    // 8192.
    root.createNewChildElement ("NOTES")->setAttribute ("TEXT", juce::String::repeatedString ("x", 5000));

    juce::String error;
    // The fourth argument is the largest file write may produce. Over it, the file keeps its old
    // text and no temporary stays beside it.
    EXPECT_FALSE (xmlFile::write (root, file, error, 4096));
    EXPECT_TRUE (error.contains ("more than the 4096")) << error;
    EXPECT_EQ (file.loadFileAsString(), "<old/>");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    // With 8192 the write succeeds, and a read with the same limit accepts the result.
    EXPECT_TRUE (xmlFile::write (root, file, error, 8192)) << error;
    EXPECT_NE (xmlFile::read (file, error, 8192), nullptr) << error;
    folder.deleteRecursively();
}
