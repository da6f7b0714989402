/*
 * Compares version texts as lists of numbers: split at the dots, read each piece, and let the
 * first difference decide. Malformed text is not rejected; a piece without leading digits counts
 * as 0.
 */
#include "Version.h"

#include "UpdateSettings.h"

#include <algorithm>
#include <climits>

namespace lumeth::upd
{

juce::StringArray parseVersion (const juce::String& text)
{
    auto rest = text.trim();
    if (rest.containsChar ('-'))
        rest = rest.upToFirstOccurrenceOf ("-", false, false);

    juce::StringArray pieces;
    if (rest.isEmpty())
        return pieces;

    for (int start = 0;;)
    {
        const int dot = rest.indexOfChar (start, '.');
        if (dot < 0)
        {
            // After a trailing dot, start equals the length and this adds an empty piece.
            pieces.add (rest.substring (start));
            return pieces;
        }
        pieces.add (rest.substring (start, dot));
        start = dot + 1;
    }
}

int versionPieceNumber (const juce::String& piece)
{
    auto p = piece.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = (p.getAndAdvance() == '-');

    // Past INT_MAX the value stays at the limit; no digit string overflows.
    long long value = 0;
    // The cap is 2147483648, one above INT_MAX, so that a negative piece can still reach INT_MIN.
    // The largest intermediate value, 21474836489, fits a long long.
    while (*p >= '0' && *p <= '9')
        value = std::min (value * 10 + (p.getAndAdvance() - '0'), (long long) INT_MAX + 1);

    if (negative)
        return (int) std::max (-value, (long long) INT_MIN);
    return (int) std::min (value, (long long) INT_MAX);
}

bool isNewerVersion (const juce::String& candidate)
{
    const auto a = parseVersion (candidate);
    const auto b = parseVersion (runningVersion);

    for (int i = 0; i < std::max (a.size(), b.size()); ++i)
    {
        const int x = i < a.size() ? versionPieceNumber (a[i]) : 0;
        const int y = i < b.size() ? versionPieceNumber (b[i]) : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

} // namespace lumeth::upd
