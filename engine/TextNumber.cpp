/*
 * Reads numbers from the start of a text and keeps digit runs of any length from overflowing.
 * Integers are gathered by hand and saturate. For decimals, two helpers find an exponent and count
 * its digits; one caller only reports an overlong one, the other shortens it before JUCE's reader
 * gets the text.
 */
#include "TextNumber.h"

#include <limits>
#include <string>

namespace lumeth
{

int leadingInt (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    // One past the int maximum, so that "-2147483648" still reads exactly while "2147483648" is
    // held to 2147483647. Holding v here after each digit also keeps the long long from
    // overflowing.
    constexpr long long limit = (long long) std::numeric_limits<int>::max() + 1;
    long long v = 0;
    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
        if ((v = v * 10 + (c - '0')) > limit)
            v = limit;

    v = negative ? -v : v;
    return (int) juce::jlimit ((long long) std::numeric_limits<int>::min(),
                               (long long) std::numeric_limits<int>::max(), v);
}

namespace
{
    bool isDigit (char c) { return c >= '0' && c <= '9'; }

    // Where the exponent's digits begin when an exponent starts at text[i]
    // ('e' or 'E' after a digit or '.'), else 0.
    std::size_t exponentDigitsAt (const char* text, std::size_t size, std::size_t i)
    {
        // Tested first, as text[i - 1] is read next. A real result is at least 2, which leaves 0
        // free to mean none.
        if (i == 0 || (text[i] != 'e' && text[i] != 'E') || ! (isDigit (text[i - 1]) || text[i - 1] == '.'))
            return 0;
        std::size_t d = i + 1;
        if (d < size && (text[d] == '+' || text[d] == '-'))
            ++d;
        return (d < size && isDigit (text[d])) ? d : 0;
    }

    // The exponent's digits from d on: where they end, and how many there are
    // after the leading zeros.
    std::size_t exponentEnd (const char* text, std::size_t size, std::size_t d, int& significant)
    {
        // Leading zeros move the end but are not counted: "007" gives 1, "000" gives 0.
        significant = 0;
        for (; d < size && isDigit (text[d]); ++d)
            if (significant > 0 || text[d] != '0')
                ++significant;
        return d;
    }
}

bool hasLongExponent (const char* text, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
    {
        if (const auto d = exponentDigitsAt (text, size, i))
        {
            int significant = 0;
            // The last digit of the exponent, so the loop's ++i goes on just after it.
            i = exponentEnd (text, size, d, significant) - 1;
            if (significant > maxExponentDigits)
                return true;
        }
    }
    return false;
}

double leadingDouble (const juce::String& text)
{
    std::string bytes (text.toRawUTF8());
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        if (const auto d = exponentDigitsAt (bytes.data(), bytes.size(), i))
        {
            int significant = 0;
            const auto end = exponentEnd (bytes.data(), bytes.size(), d, significant);
            // The sign stands before d and stays: "1e-12345" becomes "1e-9999", still vanishingly
            // small.
            if (significant > maxExponentDigits)
                bytes.replace (d, end - d, std::string ((size_t) maxExponentDigits, '9'));
            break; // only the first number is read
        }
    }
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size()).getDoubleValue();
}

} // namespace lumeth
