/*
 * Walks a text once and hands it to JUCE's parser only if every check passes; the first failure
 * gives null. The walk counts levels and elements but does not compare tag names.
 */
#include "CheckedXml.h"

#include "TextNumber.h"

#include <cstring>

namespace lumeth
{

namespace
{
    bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // One pass over the text as the parser would read its markup: tags, the
    // quoted attribute values inside them, and the text between.
    bool markupWithinBounds (const char* p, const char* end, const XmlBounds& bounds)
    {
        int depth = 0, elements = 0;
        bool rootClosed = false;
        while (p < end)
        {
            if (*p != '<')
            {
                // Outside the root only white space may stand.
                if (depth == 0 && ! isSpace (*p))
                    return false;
                ++p;
                continue;
            }

            // A '<' as the last byte gives kind 0 and is then refused below as a cut tag.
            const char kind = p + 1 < end ? p[1] : 0;
            if (kind == '!')
                return false;

            if (kind == '?')
            {
                if (depth > 0 || rootClosed)
                    return false;
                const char* close = nullptr;
                // The search starts after the opening "<?", so in "<?>" the one question mark
                // cannot also close it.
                for (const char* q = p + 2; q + 1 < end && close == nullptr; ++q)
                    if (q[0] == '?' && q[1] == '>')
                        close = q;
                if (close == nullptr)
                    return false;
                p = close + 2;
                continue;
            }

            // A start, end or empty-element tag: up to its '>', quotes honoured.
            const char* q = p + 1;
            char quote = 0;
            // quote holds the open quote character, or 0 outside quotes. In <a t="x>y"> the first
            // '>' is therefore skipped and the tag ends at the last.
            for (; q < end && (quote != 0 || *q != '>'); ++q)
                if (quote != 0 ? *q == quote : (*q == '"' || *q == '\''))
                    quote = quote != 0 ? 0 : *q;
            if (q == end)
                return false; // cut inside a tag

            if (kind == '/')
            {
                if (depth == 0)
                    return false;
                rootClosed = --depth == 0;
            }
            else
            {
                // The bounds are inclusive: with maxDepth 3 a third level passes and a fourth
                // fails. rootClosed refuses a second root.
                if (rootClosed || ++elements > bounds.maxElements || ++depth > bounds.maxDepth)
                    return false;
                // An empty element opens and closes its level at once, so a lone <a/> is a
                // complete root.
                if (q[-1] == '/')
                    rootClosed = --depth == 0;
            }
            p = q + 1;
        }
        // Fails for an empty text and for one that ends with elements still open.
        return rootClosed && depth == 0;
    }
}

std::unique_ptr<juce::XmlElement> parseCheckedXml (const char* text, std::size_t size, const XmlBounds& bounds)
{
    if (text == nullptr || size > bounds.maxBytes)
        return nullptr;
    // The size was tested before this cut, so bytes after the zero still count toward maxBytes.
    // Cutting here keeps the checked text and the parsed text the same.
    if (const void* zero = std::memchr (text, 0, size))
        size = (std::size_t) (static_cast<const char*> (zero) - text);

    if (! juce::CharPointer_UTF8::isValidString (text, (int) size)
        || hasLongExponent (text, size)
        || ! markupWithinBounds (text, text + size, bounds))
        return nullptr;

    return juce::parseXML (juce::String::fromUTF8 (text, (int) size));
}

} // namespace lumeth
