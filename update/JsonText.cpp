#include "JsonText.h"

#include "TextNumber.h"

#include <cstdio>

namespace lumeth::upd
{

namespace
{
    // The framework's parser gathers the digits of a number in a 64-bit
    // integer before it looks for a fraction or an exponent; 18 digits always
    // fit, one more may overflow it.
    constexpr int maxDigitRun = 18;

    // Whether the parser can take the text without harm: no more than maxDepth
    // levels of arrays and objects, counted the way the parser descends
    // (strings in double or single quotes hold no levels, and a closing bracket
    // never takes the count below zero), and no run of digits outside strings
    // longer than maxDigitRun, nor an exponent of more than maxExponentDigits
    // digits after its leading zeros (its reader gathers them in an int).
    bool parserCanTake (const char* p, int maxDepth)
    {
        int depth = 0, digits = 0;
        int exponentDigits = -1; // -1 outside an exponent
        char quote = 0; // the quote of the string the scan is in, or 0
        for (char previous = 0; *p != 0; previous = *p++)
        {
            const char c = *p;
            if (quote != 0)
            {
                if (c == '\\' && p[1] != 0)
                    ++p; // the escaped character cannot end the string
                else if (c == quote)
                    quote = 0;
                continue;
            }

            const bool digit = c >= '0' && c <= '9';
            digits = digit ? digits + 1 : 0;
            if (digits > maxDigitRun)
                return false;

            if ((c == 'e' || c == 'E') && ((previous >= '0' && previous <= '9') || previous == '.'))
                exponentDigits = 0;
            else if (exponentDigits >= 0 && digit)
            {
                if ((c != '0' || exponentDigits > 0) && ++exponentDigits > maxExponentDigits)
                    return false;
            }
            else if (! (exponentDigits >= 0 && (c == '+' || c == '-') && (previous == 'e' || previous == 'E')))
                exponentDigits = -1;

            if (c == '"' || c == '\'')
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

juce::var parseBoundedJson (const juce::String& text, int maxDepth)
{
    if (! parserCanTake (text.toRawUTF8(), maxDepth))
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
