/*
 * Checks when a stored result stands in for a request, and what a request leaves in the store.
 * Each test that runs a check first puts the file named by cacheFile() into a known state, because
 * the tests of one process share it. It then runs one check through runCheck against a LocalFeed
 * under a fixed clock. The feed's request count and the published status together show which
 * source answered.
 */
#include "UpdateCache.h"
#include "UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace lumeth::upd;
using namespace updtest;

namespace
{
    // The version, url and notes differ from what the feeds here serve, so a status tells whether
    // it came from the file or from a request.
    std::string cacheText (juce::int64 t)
    {
        return "{\"t\": " + std::to_string (t) + ", \"version\": \"9.9.9\", \"url\": \"https://cache\", \"notes\": \"old\"}";
    }

    // A null text means no file at all. The function returns void because the ASSERT macros need
    // that.
    void putCache (const std::string* text)
    {
        const auto file = cacheFile();
        file.deleteFile();
        if (text != nullptr)
        {
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            // Written as UTF-8 without a byte-order mark, and the null line ending leaves the text
            // exactly as the case gives it.
            ASSERT_TRUE (file.replaceWithText (juce::String (*text), false, false, nullptr));
        }
    }
}

TEST (UpdateCache, LivesInTheUsersApplicationDataFolder)
{
    const auto home = juce::String (std::getenv ("HOME"));
    EXPECT_EQ (cacheFile().getFullPathName(), home + "/.config/Verent Audio/Lumeth/update-check.json");
    // localConfig leaves this field at its default, so a check reads and writes the same file that
    // putCache prepares.
    EXPECT_EQ (Updater::Config {}.cache, cacheFile());
}

TEST (UpdateCache, WindowTable)
{
    LocalFeed feed;
    feed.serve ("/feed", LocalFeed::reply (200, feedJson ("3.0.0", "https://feed", "new")));

    const juce::int64 minute = 60000, hour = 60 * minute;
    // Trailing spaces keep this valid JSON with a current time, so nothing but its size can get it
    // refused.
    const std::string padded = cacheText (testNow) + std::string (65536, ' ');
    const std::string notJson = "version 9.9.9";
    const std::string array = "[" + std::to_string (testNow) + ", \"9.9.9\"]";
    // A result is used while its age is from 0 to just under 86400000 ms: 23 h 59 min is 86340000
    // ms and passes, a full day does not, and a time 1 ms ahead of the clock is refused too.
    const std::string now = cacheText (testNow), almostDay = cacheText (testNow - 23 * hour - 59 * minute),
                      day = cacheText (testNow - 86400000), future = cacheText (testNow + 1), zero = cacheText (0);

    struct Case { const char* what; const std::string* text; juce::int64 clock; bool used; };
    // The t = 0 case needs a clock of its own: read at 1000 ms its age is only one second, so the
    // refusal comes from the zero and not from the age.
    const Case cases[] {
        { "written now", &now, testNow, true },
        { "23 h 59 min ago", &almostDay, testNow, true },
        { "exactly 86400000 ms ago", &day, testNow, false },
        { "in the future", &future, testNow, false },
        { "t = 0 read 1 s after 1970", &zero, 1000, false },
        { "missing", nullptr, testNow, false },
        { "not JSON", &notJson, testNow, false },
        { "a JSON array", &array, testNow, false },
        { "over 64 KiB", &padded, testNow, false },
    };

    for (const auto& c : cases)
    {
        putCache (c.text);
        // One feed serves all the cases and its count keeps growing, so each case looks at the
        // difference.
        const int before = feed.requests();
        const auto outcome = runCheck (localConfig (feed, "/feed", c.clock));

        EXPECT_EQ (feed.requests() - before, c.used ? 0 : 1) << c.what;
        EXPECT_EQ (outcome.changes, 1) << c.what;
        EXPECT_TRUE (outcome.status.done) << c.what;
        EXPECT_TRUE (outcome.status.newer) << c.what;
        EXPECT_EQ (outcome.status.version, c.used ? "9.9.9" : "3.0.0") << c.what;
        EXPECT_EQ (outcome.status.url, c.used ? "https://cache" : "https://feed") << c.what;
        EXPECT_EQ (outcome.status.notes, c.used ? "old" : "new") << c.what;
    }
}

TEST (UpdateCache, AFetchIsWrittenInMemberOrderWithCrLf)
{
    LocalFeed feed;
    // The members come in reverse order and the version has spaces around it, so the file can only
    // match below if it is built afresh from trimmed values, not copied from the reply.
    feed.serve ("/feed", LocalFeed::reply (200, "{\"notes\": \"n\", \"url\": \"https://u\", \"version\": \"  2.5.0 \"}"));
    putCache (nullptr);
    cacheFile().getParentDirectory().deleteRecursively(); // the folder is made on the way

    const auto outcome = runCheck (localConfig (feed, "/feed"));
    EXPECT_EQ (outcome.status.version, "2.5.0");

    juce::MemoryBlock bytes;
    ASSERT_TRUE (cacheFile().loadFileAsData (bytes));
    const auto text = bytes.toString();
    ASSERT_TRUE (text.startsWith ("{")); // no byte-order mark

    const int t = text.indexOf ("\"t\""), version = text.indexOf ("\"version\""),
              url = text.indexOf ("\"url\""), notes = text.indexOf ("\"notes\"");
    EXPECT_GE (t, 0);
    EXPECT_LT (t, version);
    EXPECT_LT (version, url);
    EXPECT_LT (url, notes);

    EXPECT_TRUE (text.contains ("\r\n"));
    // Each line feed must follow a carriage return. The text starts with "{", so i is at least 1
    // and i - 1 stays in range.
    for (int i = text.indexOfChar ('\n'); i >= 0; i = text.indexOfChar (i + 1, '\n'))
        EXPECT_EQ (text[i - 1], '\r') << i;

    const auto json = juce::JSON::parse (text);
    // The time needs 64 bits: 1700000000000 does not fit in an int.
    EXPECT_EQ ((juce::int64) json.getProperty ("t", 0), testNow);
    EXPECT_EQ (json.getProperty ("version", {}).toString(), "2.5.0");
    EXPECT_EQ (json.getProperty ("url", {}).toString(), "https://u");
    EXPECT_EQ (json.getProperty ("notes", {}).toString(), "n");
}

TEST (UpdateCache, AnEmptyVersionIsPublishedButNotCached)
{
    LocalFeed feed;
    // Only white space, which trimming turns into an empty version. The check still ends and
    // publishes the url, but no file is written.
    feed.serve ("/feed", LocalFeed::reply (200, feedJson (" \t ")));
    putCache (nullptr);

    const auto outcome = runCheck (localConfig (feed, "/feed"));
    EXPECT_EQ (outcome.changes, 1);
    EXPECT_TRUE (outcome.status.done);
    EXPECT_FALSE (outcome.status.newer);
    EXPECT_EQ (outcome.status.version, "");
    EXPECT_EQ (outcome.status.url, "https://x");
    EXPECT_FALSE (cacheFile().exists());
}

TEST (UpdateCache, AValidCacheWithoutVersionPublishesAnEmptyVersion)
{
    LocalFeed feed;
    // One second old, so the time alone makes it valid; the absent version reads as empty. The
    // feed has no reply set, yet it would count a request.
    const std::string text = "{\"t\": " + std::to_string (testNow - 1000) + ", \"url\": \"https://c\"}";
    putCache (&text);

    const auto outcome = runCheck (localConfig (feed, "/feed"));
    EXPECT_EQ (feed.requests(), 0);
    EXPECT_EQ (outcome.changes, 1);
    EXPECT_TRUE (outcome.status.done);
    EXPECT_FALSE (outcome.status.newer);
    EXPECT_EQ (outcome.status.version, "");
    EXPECT_EQ (outcome.status.url, "https://c");
}
