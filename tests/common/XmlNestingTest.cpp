// The nesting guard reads markup as XML does: "/>" in text, attribute values, comments, CDATA
// sections and processing instructions closes nothing, so no construction lets a document
// deeper than the limit reach the parser; and for any well-formed document the guard's depth
// is the parser's.
#include "common/XmlFile.h"
#include "common/XmlNesting.h"

#include <gtest/gtest.h>

namespace
{
// The same limit parseUntrusted applies, passed to measure as well.
constexpr int limit = xmlFile::maximumNesting;

/** Levels of the parsed tree, the root being 1; text is no level. */
int depthOf (const juce::XmlElement& element)
{
    // A leaf element gives 1, and each element gives one more than its deepest element child, so
    // "<r><a/>text</r>" gives 2.
    int deepest = 0;

    for (const auto* child : element.getChildIterator())
        if (! child->isTextElement())
            deepest = juce::jmax (deepest, depthOf (*child));

    return deepest + 1;
}

/** A root holding levels units, each opening one level, then the units' closing tags. */
juce::String stacked (const juce::String& unit, const juce::String& close, int levels)
{
    // With each unit opening one level, levels units inside the root make levels + 1 levels in
    // all.
    return "<r>" + juce::String::repeatedString (unit, levels) + juce::String::repeatedString (close, levels) + "</r>";
}

juce::String refusalOf (const juce::String& text)
{
    juce::String error;
    const auto xml = xmlFile::parseUntrusted (text.toRawUTF8(), text.getNumBytesAsUTF8(), error);
    // Returns an empty string when the document is accepted and the error text when it is refused.
    return xml == nullptr ? error : juce::String();
}

struct Construction
{
    const char* label;
    const char* unit;  // opens one level, with something that looks like markup around it
    const char* close; // closes it
};

// Each is XML the parser reads as one more level a unit, whatever "/>" or ">" the unit holds.
const Construction wellFormed[] = {
    { "\"/>\" as text", "<a>/>", "</a>" },
    { "\">\" and \"/>\" as text after an end tag", "<a></a>/><a>", "</a>" },
    { "\"/>\" in a double-quoted value", R"(<a x="/>">)", "</a>" },
    { "\"/>\" in a single-quoted value", "<a x='/>'>", "</a>" },
    { "the other quote inside a value", R"(<a x='"/>"' y="'/>'">)", "</a>" },
    { "references in a value", R"(<a x="&quot;/>&#34;&#x22;&amp;">)", "</a>" },
    { "references in text", "<a>&lt;b&gt;&#47;&#x3e;&amp;", "</a>" },
    { "\"/>\" and a start tag in a comment", "<!--/><b>--><a>", "</a>" },
    { "an end tag in a comment", "<a><!--</a></a>-->", "</a>" },
    { "markup in a CDATA section", "<a><![CDATA[/></a><b>]]>", "</a>" },
    { "markup in a processing instruction", "<?p /></a><b>?><a>", "</a>" },
    { "an empty-element tag before each level", "<b/><a>", "</a>" },
    { "an empty-element tag with attributes", "<b x='1' y=\"/>\" /><a>", "</a>" },
    { "white space inside tags", "<a\n  x = \"1\"\t>", "</a >" },
};

// Markup the parser reads otherwise than XML: refused at any depth, with a reason.
const Construction misread[] = {
    { "an unknown reference without ';' over markup", "<a>&x</a>;", "" },
    { "a decimal reference without ';'", "<a>&#1</a>", "" },
    { "a hexadecimal reference without digits", "<a x=\"&#x;\">", "</a>" },
    { "a reference running past the closing quote", R"(<a x="&q"/>;">)", "</a>" },
    { "a lone '&'", "<a>fish & chips", "</a>" },
    { "a space after '<'", "< a>", "</a>" },
    { "a comment inside a tag", "<a <!--/>-->>", "</a>" },
    { "an attribute without a value", "<a x>", "</a>" },
    { "a value without quotes", "<a x=1>", "</a>" },
    { "a declaration among the elements", "<!ELEMENT a ANY><a>", "</a>" },
    { "a '<' before something that is no name", "<a><=", "</a>" },
    { "a tag name that is no letter", "<\xe2\x82\xac x=\"<a>\">", "</a>" },
    // The parser steps back to the instruction to read it as text, over and over.
    { "text after a processing instruction", "<a><?p?>x", "</a>" },
    { "text after an instruction and a comment", "<a>x<?p?> <!-- -->&amp;", "</a>" },
};
} // namespace

TEST (XmlNesting, MarkupInsideTextValuesCommentsAndSectionsClosesNothing)
{
    for (const auto& c : wellFormed)
    {
        SCOPED_TRACE (c.label);
        // limit - 1 units inside the root reach exactly the limit. measure must report that depth
        // with no problem, and the parser must read the same depth.
        const auto atLimit = stacked (c.unit, c.close, limit - 1);
        const auto measured = xmlNesting::measure (atLimit, limit);
        EXPECT_EQ (measured.depth, limit);
        EXPECT_TRUE (measured.problem.isEmpty()) << measured.problem;

        juce::String error;
        const auto xml = xmlFile::parseUntrusted (atLimit.toRawUTF8(), atLimit.getNumBytesAsUTF8(), error);
        ASSERT_NE (xml, nullptr) << error;
        EXPECT_EQ (depthOf (*xml), limit);

        // One unit more, and far more, must each be refused as nesting too deep, so no look-alike
        // "/>" or ">" hides a level.
        EXPECT_TRUE (refusalOf (stacked (c.unit, c.close, limit)).contains ("nests deeper"));
        EXPECT_TRUE (refusalOf (stacked (c.unit, c.close, 50000)).contains ("nests deeper"));
    }
}

TEST (XmlNesting, MarkupTheParserWouldMisreadIsRefusedWithAReason)
{
    for (const auto& c : misread)
    {
        SCOPED_TRACE (c.label);

        // At one level, just past the limit and far past it, measure must flag a problem or a
        // depth over the limit, and parseUntrusted must refuse.
        for (const auto levels : { 1, limit + 10, 50000 })
        {
            const auto text = stacked (juce::CharPointer_UTF8 (c.unit), c.close, levels);
            const auto measured = xmlNesting::measure (text, limit);
            EXPECT_TRUE (measured.problem.isNotEmpty() || measured.depth > limit) << levels;
            EXPECT_TRUE (refusalOf (text).isNotEmpty()) << levels;
        }

        // At one level the depth stays within the limit, so measure itself must name what the
        // parser would misread.
        EXPECT_TRUE (xmlNesting::measure (stacked (juce::CharPointer_UTF8 (c.unit), c.close, 1), limit).problem.isNotEmpty());
    }
}

TEST (XmlNesting, WhatSurroundsTheRootIsReadAsTheParserReadsIt)
{
    // depth is how far measure got, counting the root as 1. A comment without end inside r gives
    // 1, an element left open inside r gives 2, a tag left open gives 0, and nothing after the
    // root is read.
    const struct { const char* label; const char* text; int depth; bool problem; } cases[] = {
        { "a declaration, comments and instructions first", "<?xml version=\"1.0\"?>\n<!-- <a><a> --><?p <a>?> <r><a/></r>", 2, false },
        { "a document type with '>' in literals and subset", "<!DOCTYPE r SYSTEM \"x>y\" [<!ENTITY e 'a>b'><!-- ] > -->]><r/>", 1, false },
        { "anything after the root", "<r/><a><a><a>", 1, false },
        { "text before the root", "words <r/>", 0, true },
        { "nothing", "", 0, true },
        { "only a comment", "<!-- -->", 0, true },
        { "a comment without end", "<r><!-- <a>", 1, true },
        { "a CDATA section without end", "<r><![CDATA[", 1, true },
        { "elements left open", "<r><a>", 2, true },
        { "a tag left open", "<r a=\"1\"", 0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // 100 is far above these depths, so only the text decides the result.
        const auto measured = xmlNesting::measure (juce::String (c.text), 100);
        EXPECT_EQ (measured.depth, c.depth);
        EXPECT_EQ (measured.problem.isNotEmpty(), c.problem) << measured.problem;
    }
}

namespace
{
/** Random well-formed documents full of look-alike markup. */
class DocumentMaker
{
public:
    // A fixed seed gives the same documents on every run.
    explicit DocumentMaker (juce::int64 seed) : random (seed) {}

    juce::String document()
    {
        juce::String text;

        if (random.nextBool())
            text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

        // One root element, with optional space, comments or instructions around it. It is given 1
        // + nextInt of 10 or of 80 levels.
        text << spaceOrMisc() << element (1 + random.nextInt (deepestChain())) << spaceOrMisc();
        return text;
    }

private:
    juce::Random random;

    template <size_t size>
    const char* pick (const char* const (&choices)[size])
    {
        // The array size comes from its type, so every choice can be drawn.
        return choices[random.nextInt (static_cast<int> (size))];
    }

    int deepestChain()
    {
        // Mostly shallow and bushy, sometimes a long chain around the limit.
        return random.nextInt (8) == 0 ? 80 : 10;
    }

    juce::String pieces (const char* const (&choices)[10], int most)
    {
        juce::String text;

        // The loop runs between 0 and most times.
        for (int i = random.nextInt (most + 1); --i >= 0;)
            text << pick (choices);

        return text;
    }

    juce::String name()
    {
        // These names put '-', '.', ':', '_' and digits after the first character.
        static const char* const names[] = { "a", "PARAM", "x-y", "n.1", "_u", "p:q", "B2" };
        return pick (names);
    }

    juce::String space()
    {
        static const char* const spaces[] = { "", " ", "\n", "\t ", "\r\n" };
        return pick (spaces);
    }

    juce::String attributeValue (char quote)
    {
        static const char* const parts[] = { "/>", ">", "text", "&amp;", "&#60;", "&#x3E;", "&lt;a&gt;", "\xc3\xa9", " ", "&apos;&quot;" };
        const auto other = quote == '"' ? "'/>'" : "\"/>\"";
        // The parts hold this quote only as a reference, never raw, so the value cannot end early;
        // the other quote may appear around "/>".
        return pieces (parts, 4) + (random.nextBool() ? other : "");
    }

    juce::String startOf (const juce::String& tag)
    {
        juce::String text ("<" + tag);

        // Up to two attributes. Adding i to the name keeps the two names in one tag apart even
        // when name() repeats.
        for (int i = random.nextInt (3); --i >= 0;)
        {
            const auto quote = random.nextBool() ? '"' : '\'';
            text << " " << name() << i << space() << "=" << space() << quote << attributeValue (quote) << quote;
        }

        // The tag is returned unclosed; the caller adds ">" or "/>".
        return text + space();
    }

    juce::String misc()
    {
        // No comment part holds "--", and "- " ends in a space, so no join makes one. No
        // instruction part holds "?", so none ends the instruction early.
        static const char* const commentParts[] = { "/>", "<a>", "</a>", "- ", "x", "'", "\"", "<![CDATA[", "?>", ">" };
        static const char* const sectionParts[] = { "<a>", "/>", "</r>", "]", "x", "<!--", "-->", "&", "'", ">" };
        static const char* const instructionParts[] = { "/>", "<a>", "</r>", " x", "'", "\"", "<!--", "]]>", "&", "=" };

        switch (random.nextInt (3))
        {
            case 0: return "<!-- " + pieces (commentParts, 4) + " -->";
            // The parser cannot read text after an instruction (see below): markup follows.
            case 1: return "<?pi " + pieces (instructionParts, 4) + "?>" + space() + "<!-- -->" + space() + "<e/>";
            // Parts "]", "]" and ">" can join into "]]>", which would end the section early, so
            // any such join is broken with a space.
            default: return "<![CDATA[" + pieces (sectionParts, 4).replace ("]]>", "] ]>") + "]]>";
        }
    }

    juce::String spaceOrMisc()
    {
        // CDATA sections belong inside elements only.
        auto text = space();

        if (random.nextBool())
        {
            const auto item = misc();
            // Outside the root, a CDATA section is swapped for an empty comment.
            text << (item.startsWith ("<![CDATA[") ? juce::String ("<!-- -->") : item) << space();
        }

        return text;
    }

    juce::String characters()
    {
        static const char* const parts[] = { "/>", ">", "text", "&gt;", "&amp;", "&#47;&#62;", "]]", "\xc3\xa9", "'\"", " " };
        return pieces (parts, 3);
    }

    juce::String element (int levelsBelow)
    {
        const auto tag = name();

        // An element with at most one level left is, half the time, an empty-element tag.
        if (levelsBelow <= 1 && random.nextBool())
            return startOf (tag) + "/>";

        auto text = startOf (tag) + ">";
        // The first child gets levelsBelow - 1 and later children fewer, so the chain through
        // first children is levelsBelow deep: element(3) holds element(2), which holds element(1).
        // Above 20 levels only one child is made, so a long chain stays a chain.
        const auto children = levelsBelow > 1 ? 1 + random.nextInt (levelsBelow > 20 ? 1 : 3) : random.nextInt (2);

        for (int i = 0; i < children; ++i)
        {
            text << characters();

            if (random.nextInt (3) == 0)
                text << misc();

            if (levelsBelow > 1)
                text << element (i == 0 ? levelsBelow - 1 : random.nextInt (levelsBelow));
        }

        // The end tag may carry space before its ">".
        return text + characters() + "</" + tag + space() + ">";
    }
};
} // namespace

TEST (XmlNesting, ForRandomWellFormedDocumentsTheDepthIsTheParsers)
{
    DocumentMaker maker (20260226);
    int aboveLimit = 0;

    for (int round = 0; round < 3000; ++round)
    {
        const auto text = maker.document();
        SCOPED_TRACE (text.substring (0, 300).toStdString());

        juce::XmlDocument parser (text);
        const auto parsed = parser.getDocumentElement();
        // Every generated document must parse as it stands.
        ASSERT_NE (parsed, nullptr) << parser.getLastParseError();

        // 1000 is above every generated depth, so measure runs to the end and its depth can be
        // compared with the parsed tree's.
        const auto measured = xmlNesting::measure (text, 1000);
        ASSERT_TRUE (measured.problem.isEmpty()) << measured.problem;
        ASSERT_EQ (measured.depth, depthOf (*parsed));

        const auto refused = refusalOf (text);
        // Refusal must follow depth alone, since these documents hold nothing else the guard
        // refuses.
        EXPECT_EQ (refused.isNotEmpty(), measured.depth > limit) << refused;
        aboveLimit += measured.depth > limit ? 1 : 0;
    }

    EXPECT_GT (aboveLimit, 0) << "some documents go past the limit";
}

TEST (XmlNesting, TakesTimeInProportionToTheText)
{
    // Four megabytes of siblings full of look-alike markup, and as much deep nesting.
    const auto wide = "<r>" + juce::String::repeatedString ("<a x=\"/>\"><!--/>--><![CDATA[</r>]]>/></a>", 100000) + "</r>";
    // Each unit with its end tag comes to 9 bytes: 7.2 MB in all, nested 800000 deep.
    const auto deep = stacked ("<a>/>", "</a>", 800000);

    for (const auto* text : { &wide, &deep })
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto measured = xmlNesting::measure (*text, limit);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2000.0);
        // Going past the limit shows in the depth, not as a problem, so even the deep text must
        // report none.
        EXPECT_TRUE (measured.problem.isEmpty());
    }
}
