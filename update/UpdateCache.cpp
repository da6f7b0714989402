/*
 * Keeps the last answer on disk, stamped with its time, so that a later check can do without the
 * network. Reading tests the file, its size, its JSON shape and its age in turn. The caller
 * supplies the time for both directions.
 */
#include "UpdateCache.h"

#include "CappedRead.h"
#include "UpdateSettings.h"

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
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return std::nullopt;

    const auto text = readCapped (in, maxAnswerBytes);
    if (! text)
        return std::nullopt;

    const auto json = juce::JSON::parse (*text);
    const auto answer = answerMembers (json);
    if (! answer)
        return std::nullopt;

    const auto t = fetchTime (json.getProperty ("t", 0));
    // A stamp from the future is refused too, as after the clock was set back. An age of 86399999
    // ms passes, 86400000 does not.
    if (t <= 0 || t > nowMs || nowMs - t >= cacheLifetimeMs)
        return std::nullopt;
    return answer;
}

void writeCache (const juce::File& file, juce::int64 fetchedMs, const FeedAnswer& answer)
{
    auto* object = new juce::DynamicObject();
    // The var shares ownership of the object, so every return below releases it.
    const juce::var json (object);
    object->setProperty ("t", fetchedMs);
    object->setProperty ("version", answer.version);
    object->setProperty ("url", answer.url);
    object->setProperty ("notes", answer.notes);

    if (! file.getParentDirectory().createDirectory())
        return;

    // The framework's JSON writer ends its lines with CR LF.
    juce::TemporaryFile temp (file);
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk() || ! out.writeText (juce::JSON::toString (json), false, false, nullptr))
            return;
        // Flushing first lets the status include errors from buffered bytes. The stream must also
        // close before the move, since Windows can refuse to move an open file.
        out.flush();
        if (out.getStatus().failed())
            return;
    }
    temp.overwriteTargetFileWithTemporary();
}

} // namespace lumeth::upd
