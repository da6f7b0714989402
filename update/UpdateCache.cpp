#include "UpdateCache.h"

#include "CappedRead.h"
#include "FileReplacement.h"
#include "JsonText.h"
#include "UpdateSettings.h"

#include <string>

namespace lumeth::upd
{

juce::File cacheFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Verent Audio")
        .getChildFile ("Lumeth")
        .getChildFile ("update-check.json");
}

namespace
{
    // "t" as a 64-bit integer; a fraction or exponent form is truncated, and
    // one outside the 64-bit range reads as 0 instead of overflowing.
    juce::int64 fetchTime (const juce::var& t)
    {
        if (! t.isDouble())
            return (juce::int64) t;
        // Casting a double outside the 64-bit range is undefined, hence the test before the cast.
        // NaN fails both comparisons and gives 0, which readCache refuses.
        const double ms = t;
        return (ms > -9.0e18 && ms < 9.0e18) ? (juce::int64) ms : 0;
    }
}

std::optional<FeedAnswer> readCache (const juce::File& file, juce::int64 nowMs)
{
    const auto text = readRegularFile (file, maxAnswerBytes);
    if (! text)
        return std::nullopt;

    const auto json = parseBoundedJson (*text, maxJsonDepth);
    const auto answer = answerMembers (json);
    if (! answer)
        return std::nullopt;

    const auto t = fetchTime (json.getProperty ("t", 0));
    if (t <= 0 || t > nowMs || nowMs - t >= cacheLifetimeMs)
        return std::nullopt;
    return answer;
}

namespace
{
    // The object's text, laid out one member a line with CR LF; the notes are
    // cut so that the whole stays within what readCache accepts. Nothing when
    // even the other members do not fit.
    std::optional<std::string> cacheText (juce::int64 fetchedMs, const FeedAnswer& answer)
    {
        const std::string head = "{\r\n  \"t\": " + std::to_string (fetchedMs)
                               + ",\r\n  \"version\": " + quoteJsonString (answer.version)
                               + ",\r\n  \"url\": " + quoteJsonString (answer.url)
                               + ",\r\n  \"notes\": ";
        const std::string tail = "\r\n}";
        const auto fixed = head.size() + tail.size() + 2; // the notes' quotes
        if (fixed > maxAnswerBytes)
            return std::nullopt;
        return head + quoteJsonString (answer.notes, maxAnswerBytes - fixed) + tail;
    }
}

void writeCache (const juce::File& file, juce::int64 fetchedMs, const FeedAnswer& answer)
{
    const auto text = cacheText (fetchedMs, answer);
    if (! text || ! file.getParentDirectory().createDirectory())
        return;

    removeStaleTemporaries (file);
    juce::TemporaryFile temp (file);
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk() || ! out.write (text->data(), text->size()))
            return;
        out.flush();
        if (out.getStatus().failed())
            return;
    }
    temp.overwriteTargetFileWithTemporary();
}

} // namespace lumeth::upd
