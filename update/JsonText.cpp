#include "JsonText.h"

#include <cstdio>

namespace lumeth::upd
{

namespace
{
    // Counts levels the way the framework's parser descends: strings in
    // double or single quotes hold no levels, and a closing bracket never
    // takes the count below zero.
    bool nestsWithin (const char* p, int maxDepth)
    {
        int depth = 0;
        char quote = 0; // the quote of the string the scan is in, or 0
        for (; *p != 0; ++p)
        {
            const char c = *p;
            if (quote != 0)
            {
                if (c == '\\' && p[1] != 0)
                    ++p; // the escaped character cannot end the string
                else if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '[' || c == '{')
            {
                if (++depth > maxDepth)
                    return false;
            }
            else if ((c == ']' || c == '}') && depth > 0)
                --depth;
        }
        return true;
    }

    // One character's escape, or nothing when it stands as itself.
    const char* shortEscape (juce::juce_wchar c)
    {
        switch (c)
        {
            case '"':  return "\\\"";
            case '\\': return "\\\\";
            case '\b': return "\\b";
            case '\f': return "\\f";
            case '\n': return "\\n";
            case '\r': return "\\r";
            case '\t': return "\\t";
            default:   return nullptr;
        }
    }

    std::string encoded (juce::juce_wchar c)
    {
        if (const char* e = shortEscape (c))
            return e;

        // Control characters, and lone surrogates, which have no UTF-8 form.
        if (c < 0x20 || (c >= 0xd800 && c <= 0xdfff))
        {
            char hex[8];
            std::snprintf (hex, sizeof (hex), "\\u%04x", (unsigned) c);
            return hex;
        }

        char bytes[8] {};
        juce::CharPointer_UTF8 out (bytes);
        out.write (c);
        return std::string (bytes, (size_t) (out.getAddress() - bytes));
    }
}

juce::var parseShallowJson (const juce::String& text, int maxDepth)
{
    if (! nestsWithin (text.toRawUTF8(), maxDepth))
        return {};
    return juce::JSON::parse (text);
}

std::string quoteJsonString (const juce::String& text, std::size_t maxContentBytes)
{
    std::string quoted ("\"");
    std::size_t content = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto piece = encoded (p.getAndAdvance());
        if (piece.size() > maxContentBytes - content)
            break;
        quoted += piece;
        content += piece.size();
    }
    return quoted + "\"";
}

} // namespace lumeth::upd
