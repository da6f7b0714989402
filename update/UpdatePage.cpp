/*
 * Chooses the address to open, either the status's own when it passes the checks or the fixed
 * product page, and hands it to the opener.
 */
#include "UpdatePage.h"

#include "UpdateSettings.h"

#include <algorithm>

namespace lumeth::upd
{

namespace
{
    bool isRefusedChar (juce::juce_wchar c)
    {
        return c < 0x20 || (c >= 0x7f && c < 0xa0)
            || juce::CharacterFunctions::isWhitespace (c)
            || c == '"' || c == '\'' || c == '`' || c == '$' || c == '\\';
    }

    // The host of "https://[user@]host[:port][/path][?query][#fragment]".
    juce::String hostOf (const juce::String& afterScheme)
    {
        // Cutting at the path first keeps a later "@" out of the host: "a.com/x@b" gives "a.com".
        const int end = afterScheme.indexOfAnyOf ("/?#");
        const auto authority = (end < 0 ? afterScheme : afterScheme.substring (0, end))
                                   .fromLastOccurrenceOf ("@", false, false);
        // An IPv6 host has colons of its own, so "[::1]:443" is read between the brackets as
        // "::1". Without a closing bracket the result is empty and the address is refused.
        if (authority.startsWithChar ('['))
            return authority.substring (1, std::max (authority.indexOfChar (']'), 1));
        return authority.upToFirstOccurrenceOf (":", false, false);
    }
}

bool isOpenablePageUrl (const juce::String& url)
{
    const juce::String scheme ("https://");
    if (! url.startsWith (scheme))
        return false;

    for (auto p = url.getCharPointer(); ! p.isEmpty(); ++p)
        if (isRefusedChar (*p))
            return false;

    return hostOf (url.substring (scheme.length())).isNotEmpty();
}

juce::String updatePageUrl (const UpdateStatus& status)
{
    return isOpenablePageUrl (status.url) ? status.url : juce::String (productPageUrl);
}

void openUpdatePage (const UpdateStatus& status, const PageOpener& open)
{
    // Calling an empty std::function would throw.
    if (open)
        open (updatePageUrl (status));
}

} // namespace lumeth::upd
