/*
 * Measures element nesting in one forward pass over the text's UTF-8 bytes, without recursion.
 * Reader moves a single position through the prolog, the root's start tag and then one piece of
 * content at a time, counting open elements in depth and keeping the deepest level and any refusal
 * in result. Each skip helper either advances past its construct or calls refuse, which records a
 * reason and returns false up through every caller.
 */
#include "XmlNesting.h"

#include <string_view>

namespace xmlNesting
{
namespace
{
bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDecimalDigit (char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit (char c)
{
    return isDecimalDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The characters the parser takes into a tag or attribute name: letters and digits (beyond
// ASCII as the character functions class them), '_', '-', ':' and '.'.
bool isNameCharacter (juce::juce_wchar c)
{
    if (c < 0x80)
        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';

    // Code points 0x80 to 0x9f never count as name characters; above them the framework's
    // letter-or-digit test decides.
    return c >= 0xa0 && juce::CharacterFunctions::isLetterOrDigit (c);
}

class Reader
{
public:
    // The view points into the string's own UTF-8 buffer and ends at its byte count, so the string
    // must outlive the Reader, as it does within measure.
    Reader (const juce::String& source, int deepest)
        : text (source.toRawUTF8(), source.getNumBytesAsUTF8()), limit (deepest)
    {
    }

    Measure read()
    {
        // An empty-element root leaves depth at 0, so the loop never runs and the result is depth
        // 1; otherwise content is read until depth returns to 0, a level beyond the limit opens,
        // or a piece is refused.
        if (readProlog() && startTag())
            while (depth > 0 && ! stopped() && content())
            {
            }

        return result;
    }

private:
    std::string_view text;
    int limit;
    size_t at = 0;
    int depth = 0;
    Measure result;

    bool stopped() const { return result.depth > limit; }

    bool refuse (const char* why)
    {
        result.problem = why;
        return false;
    }

    bool startsWith (std::string_view prefix) const { return text.compare (at, prefix.size(), prefix) == 0; }

    /** Moves past the next terminator from at + skip; false when there is none. */
    bool skipPast (std::string_view terminator, size_t skip)
    {
        // The search starts past the opener, so its characters cannot end it: "<!-->" is not a
        // closed comment, since the search for "-->" begins after "<!--".
        const auto found = text.find (terminator, at + skip);

        if (found == std::string_view::npos)
            return false;

        at = found + terminator.size();
        return true;
    }

    juce::juce_wchar characterAt (size_t position, size_t& size) const
    {
        // Past the end a zero of size zero is returned, which isNameCharacter refuses, so name
        // loops stop at the end of the text.
        if (position >= text.size())
        {
            size = 0;
            return 0;
        }

        // The text is the framework's own UTF-8, so it decodes as the parser decodes it.
        auto pointer = juce::CharPointer_UTF8 (text.data() + position);
        const auto character = pointer.getAndAdvance();
        size = static_cast<size_t> (pointer.getAddress() - (text.data() + position));
        return character;
    }

    bool startsName (size_t position) const
    {
        size_t size = 0;
        return isNameCharacter (characterAt (position, size));
    }

    bool skipName()
    {
        size_t size = 0;
        const auto start = at;

        while (isNameCharacter (characterAt (at, size)))
            at += size;

        return at > start;
    }

    void skipSpace()
    {
        while (at < text.size() && isSpace (text[at]))
            ++at;
    }

    /** Comments and processing instructions, wherever markup may stand. */
    bool skipCommentOrInstruction (bool& skipped)
    {
        skipped = true;

        if (startsWith ("<!--"))
            return skipPast ("-->", 4) || refuse ("ends inside a comment");

        if (startsWith ("<?"))
            return skipPast ("?>", 2) || refuse ("ends inside a processing instruction");

        skipped = false;
        return true;
    }

    bool skipQuoted()
    {
        const auto quote = text[at];
        const auto close = text.find (quote, at + 1);

        if (close == std::string_view::npos)
            return refuse ("ends inside a quoted text");

        at = close + 1;
        return true;
    }

    /** "<!DOCTYPE", its quoted literals and its internal subset of declarations. */
    bool skipDocumentType()
    {
        at += 9;
        auto inSubset = false;

        while (at < text.size())
        {
            bool skipped = false;

            // Inside the brackets comments and instructions are skipped whole, so a ']' or '>'
            // within them neither leaves the subset nor ends the declaration; quoted literals are
            // skipped inside and outside.
            if (inSubset && ! skipCommentOrInstruction (skipped))
                return false;

            if (skipped)
                continue;

            const auto c = text[at];

            if (c == '"' || c == '\'')
            {
                if (! skipQuoted())
                    return false;

                continue;
            }

            if (c == '[')
                inSubset = true;
            else if (c == ']')
                inSubset = false;
            else if (c == '>' && ! inSubset)
            {
                ++at;
                return true;
            }

            ++at;
        }

        return refuse ("ends inside its document type declaration");
    }

    bool readProlog()
    {
        for (;;)
        {
            skipSpace();
            bool skipped = false;

            if (! skipCommentOrInstruction (skipped))
                return false;

            if (skipped)
                continue;

            if (startsWith ("<!DOCTYPE"))
            {
                if (! skipDocumentType())
                    return false;

                continue;
            }

            // Space, comments, instructions and document type declarations may come in any order
            // and number before the root, which must be '<' directly followed by a name character;
            // the DOCTYPE match is case-sensitive.
            if (at < text.size() && text[at] == '<' && startsName (at + 1))
                return true;

            return refuse (at < text.size() ? "does not start with an element" : "holds no element");
        }
    }

    /** "&name;", "&#digits;" or "&#xhexdigits;"; the parser would read anything else past
        the end of the reference, over markup. */
    bool skipReference()
    {
        ++at;

        if (at < text.size() && text[at] == '#')
        {
            ++at;
            const auto hex = at < text.size() && (text[at] == 'x' || text[at] == 'X');
            at += hex ? 1 : 0;
            const auto start = at;

            // At least one digit is required: "&#;" and "&#x;" are refused, while "&#65;" and
            // "&#x1F;" pass.
            while (at < text.size() && (hex ? isHexDigit (text[at]) : isDecimalDigit (text[at])))
                ++at;

            if (at == start)
                return refuse ("holds a character reference without digits");
        }
        else if (! skipName())
        {
            return refuse ("holds an '&' that starts no reference");
        }

        if (at >= text.size() || text[at] != ';')
            return refuse ("holds a reference without its ';'");

        ++at;
        return true;
    }

    bool skipAttributeValue()
    {
        // Only the quote that opened the value closes it, so the other quote is plain text inside;
        // each '&' must form a whole reference.
        const auto quote = text[at++];

        for (;;)
        {
            if (at >= text.size())
                return refuse ("ends inside an attribute value");

            if (text[at] == quote)
            {
                ++at;
                return true;
            }

            if (text[at] == '&')
            {
                if (! skipReference())
                    return false;
            }
            else
            {
                ++at;
            }
        }
    }

    void enter (bool hasContent)
    {
        // The new element's level counts whether or not it has content, but depth rises only for a
        // start tag: a root holding one empty child gives levels 1 then 2 while depth stays 1, and
        // a level of limit + 1 makes stopped true.
        result.depth = juce::jmax (result.depth, depth + 1);
        depth += hasContent ? 1 : 0;
    }

    /** A start or empty-element tag: its name, then attributes until ">" or "/>". */
    bool startTag()
    {
        ++at;
        skipName();

        for (;;)
        {
            skipSpace();

            if (startsWith ("/>"))
            {
                at += 2;
                enter (false);
                return true;
            }

            if (startsWith (">"))
            {
                ++at;
                enter (true);
                return true;
            }

            // Attributes are a name, optional space, '=', optional space and a quoted value; no
            // space is demanded between one value and the next name.
            if (! skipName())
                return refuse (at < text.size() ? "holds a tag with something other than attributes" : "ends inside a tag");

            skipSpace();

            if (! startsWith ("="))
                return refuse ("holds an attribute without a value");

            ++at;
            skipSpace();

            if (! startsWith ("\"") && ! startsWith ("'"))
                return refuse ("holds an attribute value without quotes");

            if (! skipAttributeValue())
                return false;
        }
    }

    /** The parser, meeting text after a processing instruction (past white space, comments
        and further instructions), steps back to the instruction to read it as text, and does
        so again without end. */
    bool markupFollowsInstruction()
    {
        for (bool skipped = true; skipped;)
        {
            skipSpace();

            if (! skipCommentOrInstruction (skipped))
                return false;
        }

        // Reaching the end here is not refused at once; the next content call then refuses the
        // text as ending before its elements close.
        return at >= text.size() || text[at] == '<' || refuse ("holds text after a processing instruction");
    }

    /** One piece of an element's content: text up to the next markup, or one piece of markup. */
    bool content()
    {
        // Character data runs to the next '<' or '&', so '>' and "/>" in text are passed over.
        while (at < text.size() && text[at] != '<' && text[at] != '&')
            ++at;

        if (at >= text.size())
            return refuse ("ends before its elements close");

        if (text[at] == '&')
            return skipReference();

        if (startsWith ("<?"))
            return skipPast ("?>", 2) ? markupFollowsInstruction() : refuse ("ends inside a processing instruction");

        if (startsWith ("<!--"))
            return skipPast ("-->", 4) || refuse ("ends inside a comment");

        if (startsWith ("<![CDATA["))
            return skipPast ("]]>", 9) || refuse ("ends inside a CDATA section");

        if (startsWith ("</"))
        {
            if (! skipPast (">", 2))
                return refuse ("ends inside an end tag");

            // The end tag's name is not compared with the open element: each end tag closes one
            // level, which is all the depth count needs.
            --depth;
            return true;
        }

        if (startsName (at + 1))
            return startTag();

        return refuse ("holds a '<' that starts no markup");
    }
};
} // namespace

Measure measure (const juce::String& text, int limit)
{
    return Reader (text, limit).read();
}
} // namespace xmlNesting
