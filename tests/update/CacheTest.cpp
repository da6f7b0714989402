/*
 * Checks the update check's disk cache from outside: a test puts some text, or nothing, at the
 * cache path, runs a check against a local feed, then compares the feed's request count, the
 * published status and the file left behind. The request count tells whether the cache or the feed
 * answered. All tests share the one cache path, so they set or delete the file before a check that
 * depends on it. Time comes from the configuration, not from the system clock, so ages are exact
 * to the millisecond.
 */
#include "UpdateCache.h"
#include "TestEnvironment.h"
#include "UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#if ! defined(_WIN32)
 #include "FifoTrap.h"

 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

using namespace lumeth::upd;
using namespace updtest;

namespace
{
    std::string repeated (const std::string& piece, int times)
    {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += piece;
        return out;
    }

    // extraMember is spliced in just before the closing brace, so it must bring its own leading
    // comma. The values differ from those the feeds here serve, so a status shows which source it
    // came from.
    std::string cacheText (juce::int64 t, const std::string& extraMember = {})
    {
        return "{\"t\": " + std::to_string (t) + ", \"version\": \"9.9.9\", \"url\": \"https://cache\", \"notes\": \"old\""
             + extraMember + "}";
    }

    // A null text means no cache file at all. A failed ASSERT leaves this helper but not the test
    // that called it.
    void putCache (const std::string* text)
    {
        const auto file = cacheFile();
        file.deleteFile();
        if (text != nullptr)
        {
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            // The arguments ask for UTF-8 without a byte-order mark and with line endings left
            // alone, so the file holds exactly the given text.
            ASSERT_TRUE (file.replaceWithText (juce::String (*text), false, false, nullptr));
        }
    }
}

// Checks the path itself and that a default configuration uses it.
TEST (UpdateCache, LivesInTheUsersApplicationDataFolder)
{
    EXPECT_EQ (cacheFile(), lumeth::test::userDataFolderFromEnvironment().getChildFile ("Verent Audio/Lumeth/update-check.json"));
    EXPECT_EQ (Updater::Config {}.cache, cacheFile());
}

TEST (UpdateCache, WindowTable)
{
    LocalFeed feed;
    feed.serve ("/feed", LocalFeed::reply (200, feedJson ("3.0.0", "https://feed", "new")));

    const juce::int64 minute = 60000, hour = 60 * minute;
    // A fresh, valid object followed by 65536 spaces: its size is the one thing wrong with it.
    const std::string padded = cacheText (testNow) + std::string (65536, ' ');
    const std::string notJson = "version 9.9.9";
    const std::string array = "[" + std::to_string (testNow) + ", \"9.9.9\"]";
    // The window is open at its far end: an age of 86340000 ms (23 h 59 min) is used and one of
    // 86400000 ms is not. A time even 1 ms ahead of the clock is refused too.
    const std::string now = cacheText (testNow), almostDay = cacheText (testNow - 23 * hour - 59 * minute),
                      day = cacheText (testNow - 86400000), future = cacheText (testNow + 1), zero = cacheText (0);
    // The framework's parser recurses per level: 65536 of them overflow a thread's stack.
    const std::string nested (65536, '['), nestedObjects = repeated ("{\"a\":", 12000),
                      deepMember = cacheText (testNow, ", \"x\": " + std::string (100, '[') + std::string (100, ']')),
                      longT = "{\"t\": 99999999999999999999, \"version\": \"9.9.9\"}",
                      bracketsInText = cacheText (testNow, ", \"x\": \"\\\"" + std::string (30000, '[') + "\"");

    // A null text stands for a missing file, clock is the time the check believes it is, and used
    // says whether the cache should answer in place of the feed.
    struct Case { const char* what; const std::string* text; juce::int64 clock; bool used; };
    // The t = 0 row is read at 1000 ms, so its age of one second is well inside the window and the
    // zero itself must cause the refusal. In the row with brackets inside a text, an escaped quote
    // comes first: a scan that took it for the end of the string would count the 30000 brackets as
    // nesting.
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
        { "65536 [ in a row", &nested, testNow, false },
        { "12000 objects, one in another", &nestedObjects, testNow, false },
        { "a member nested 100 deep", &deepMember, testNow, false },
        { "30000 [ inside a text", &bracketsInText, testNow, true },
        { "a \"t\" too long for the parser", &longT, testNow, false },
    };

    for (const auto& c : cases)
    {
        putCache (c.text);
        // One feed serves all the rows, so requests are counted as a difference.
        const int before = feed.requests();
        const auto outcome = runCheck (localConfig (feed, "/feed", c.clock));

        EXPECT_EQ (feed.requests() - before, c.used ? 0 : 1) << c.what;
        // The status is published once whichever source answered, and both 9.9.9 and 3.0.0 count
        // as newer, so the version, address and notes below are what tell the sources apart.
        EXPECT_EQ (outcome.changes, 1) << c.what;
        EXPECT_TRUE (outcome.status.done) << c.what;
        EXPECT_TRUE (outcome.status.newer) << c.what;
        EXPECT_EQ (outcome.status.version, c.used ? "9.9.9" : "3.0.0") << c.what;
        EXPECT_EQ (outcome.status.url, c.used ? "https://cache" : "https://feed") << c.what;
        EXPECT_EQ (outcome.status.notes, c.used ? "old" : "new") << c.what;
    }
}

// The feed sends its members as notes, url, version and pads the version with spaces. The file
// must hold t, version, url, notes, with the version trimmed.
TEST (UpdateCache, AFetchIsWrittenInMemberOrderWithCrLf)
{
    LocalFeed feed;
    feed.serve ("/feed", LocalFeed::reply (200, "{\"notes\": \"n\", \"url\": \"https://u\", \"version\": \"  2.5.0 \"}"));
    putCache (nullptr);
    cacheFile().getParentDirectory().deleteRecursively(); // the folder is made on the way

    const auto outcome = runCheck (localConfig (feed, "/feed"));
    EXPECT_EQ (outcome.status.version, "2.5.0");

    juce::MemoryBlock bytes;
    ASSERT_TRUE (cacheFile().loadFileAsData (bytes));
    const auto text = bytes.toString();
    ASSERT_TRUE (text.startsWith ("{")); // no byte-order mark

    // indexOf gives -1 for a missing key. With t at 0 or above and each position greater than the
    // last, the checks below prove presence as well as order.
    const int t = text.indexOf ("\"t\""), version = text.indexOf ("\"version\""),
              url = text.indexOf ("\"url\""), notes = text.indexOf ("\"notes\"");
    EXPECT_GE (t, 0);
    EXPECT_LT (t, version);
    EXPECT_LT (version, url);
    EXPECT_LT (url, notes);

    // Without this the loop below would pass on a file with no line breaks at all. In the loop, i
    // - 1 is a valid index because the text is known to start with a brace.
    EXPECT_TRUE (text.contains ("\r\n"));
    for (int i = text.indexOfChar ('\n'); i >= 0; i = text.indexOfChar (i + 1, '\n'))
        EXPECT_EQ (text[i - 1], '\r') << i;

    const auto json = juce::JSON::parse (text);
    // The time written is the configuration's clock, so it can be compared exactly.
    EXPECT_EQ ((juce::int64) json.getProperty ("t", 0), testNow);
    EXPECT_EQ (json.getProperty ("version", {}).toString(), "2.5.0");
    EXPECT_EQ (json.getProperty ("url", {}).toString(), "https://u");
    EXPECT_EQ (json.getProperty ("notes", {}).toString(), "n");
}

// A version of nothing but white space trims to empty. The address is still published, but with no
// file written, the next check has to ask the feed again.
TEST (UpdateCache, AnEmptyVersionIsPublishedButNotCached)
{
    LocalFeed feed;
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

// The reading side is more lenient than the writing side: a fresh file without a version still
// answers the check, so the feed gets no request.
TEST (UpdateCache, AValidCacheWithoutVersionPublishesAnEmptyVersion)
{
    LocalFeed feed;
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

#if ! defined(_WIN32) // a FIFO at a file path is POSIX's
TEST (UpdateCache, AFifoAtThePathIsNeverWaitedOnNorRead)
{
    LocalFeed feed;
    feed.serve ("/feed", LocalFeed::reply (200, feedJson ("3.0.0")));

    // Nobody writes to it: a blocking open would wait for ever.
    {
        // The trap must be in place before the check runs, and its state is read after it is
        // disarmed.
        fifotest::FifoTrap trap (cacheFile());
        ASSERT_TRUE (trap.ready());
        const auto outcome = runCheck (localConfig (feed, "/feed"));
        trap.disarm();
        EXPECT_FALSE (trap.sprung()) << "the check waited on the FIFO";
        EXPECT_EQ (feed.requests(), 1);
        EXPECT_EQ (outcome.status.version, "3.0.0");
        EXPECT_TRUE (cacheFile().existsAsFile()); // the answer replaced it
    }

    // It holds a valid cache and then its end: still not a file to read.
    {
        const auto path = cacheFile().getFullPathName();
        fifotest::FifoTrap trap (cacheFile());
        ASSERT_TRUE (trap.ready());
        // The reading end has to be opened first: a non-blocking open for writing fails on a FIFO
        // that has no reader. Keeping it open also preserves the written bytes once the writer has
        // closed.
        const int keep = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK); // holds what is written
        const int writer = ::open (path.toRawUTF8(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE (keep, 0);
        ASSERT_GE (writer, 0);
        const auto text = cacheText (testNow);
        // The text is far smaller than a pipe's buffer, so one write takes it whole without
        // blocking.
        ASSERT_EQ (::write (writer, text.data(), text.size()), (ssize_t) text.size());
        ::close (writer);

        const auto outcome = runCheck (localConfig (feed, "/feed"));
        trap.disarm();
        ::close (keep);
        EXPECT_FALSE (trap.sprung()) << "the check waited on the FIFO";
        // The count runs over both blocks, one request in each. With 9.9.9 waiting in the FIFO, a
        // version of 3.0.0 shows that its content was not used.
        EXPECT_EQ (feed.requests(), 2);
        EXPECT_EQ (outcome.status.version, "3.0.0");
    }
    cacheFile().deleteFile(); // the next test starts without a cache
}
#endif

namespace
{
    // Whether text is standard JSON in its string escapes: a backslash only
    // before one of "\/bfnrt or u and four hex digits, and no raw control
    // character inside a string. Readers outside the framework hold to this.
    bool standardEscapes (const std::string& text)
    {
        bool inString = false;
        for (size_t i = 0; i < text.size(); ++i)
        {
            // Unsigned, so that UTF-8 bytes from 0x80 up don't turn negative and pass for control
            // characters below.
            const auto c = (unsigned char) text[i];
            if (! inString)
                inString = (c == '"');
            else if (c == '"')
                inString = false;
            else if (c < 0x20)
                return false;
            else if (c == '\\')
            {
                // Stepping over the escaped character keeps an escaped quote from ending the
                // string, and the second backslash of a pair from starting a new escape. A
                // backslash at the very end gives 0, which is refused.
                const char e = i + 1 < text.size() ? text[++i] : 0;
                if (e == 'u')
                {
                    if (i + 4 >= text.size() || ! std::all_of (text.begin() + (long) i + 1, text.begin() + (long) i + 5, ::isxdigit))
                        return false;
                    i += 4;
                }
                else if (std::string ("\"\\/bfnrt").find (e) == std::string::npos || e == 0)
                    return false;
            }
        }
        // A string still open at the end is refused.
        return ! inString;
    }

    std::string utf8 (const juce::String& s) { return s.toStdString(); }
}

TEST (UpdateCache, WhatIsWrittenIsStandardJsonAndReadsBack)
{
    const auto accents = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 30000);     // 60 KB as UTF-8
    const auto emoji = juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb5"), 15000); // 60 KB
    // Starts at 1 because a zero character would end the juce::String.
    const auto controls = [] { juce::String s; for (juce::juce_wchar c = 1; c < 0x20; ++c) s << juce::String::charToString (c); return s; }();

    // whole says whether the notes must come back from the cache complete, or may come back as a
    // shorter beginning of themselves.
    struct Case { const char* what; juce::String notes; bool whole; };
    const Case cases[] {
        { "short plain notes", "fixes", true },
        { "every control character", controls + "\"\\/\x7f" "end", true },
        { "a bell between words", juce::String ("a") + juce::String::charToString (7) + "b", true },
        { "60 KB of accented letters", accents, true },
        { "60 KB of four-byte characters", emoji, true },
        { "60 KB of control characters", juce::String::repeatedString (juce::String::charToString (1), 60000), false },
        // 65483 letters make the feed's body exactly 65536 bytes; the cache's
        // layout is 35 bytes longer, so its notes are cut to 65448 letters and
        // the file, quotes and all, to exactly 65536 bytes.
        { "letters that fill the feed's cap", juce::String::repeatedString ("a", 65483), false },
    };

    for (const auto& c : cases)
    {
        cacheFile().deleteFile();
        // Raw UTF-8 in the feed, so 60 KB of notes stay under its cap.
        LocalFeed feed;
        // Just backslashes and quotes are escaped here. Control characters go out raw, which the
        // check accepts from a feed although its own file must not contain them.
        feed.serve ("/feed", LocalFeed::reply (200, "{\"version\": \"2.5.0\", \"url\": \"https://u\", \"notes\": \""
                                                        + utf8 (c.notes.replace ("\\", "\\\\").replace ("\"", "\\\"")) + "\"}"));

        const auto fetched = runCheck (localConfig (feed, "/feed"));
        // The fetched status carries the full notes even in the rows where the cached copy is cut.
        ASSERT_EQ (fetched.status.notes, c.notes) << c.what;

        juce::MemoryBlock bytes;
        ASSERT_TRUE (cacheFile().loadFileAsData (bytes)) << c.what;
        // Built from the raw bytes, so the cap is compared with bytes and not with characters.
        const std::string text ((const char*) bytes.getData(), bytes.getSize());
        EXPECT_LE (text.size(), 65536u) << c.what;
        EXPECT_TRUE (standardEscapes (text)) << c.what;

        const auto cached = runCheck (localConfig (feed, "/feed"));
        // The feed is new for each row, so a total of 1 means the second check accepted the file
        // the first one wrote.
        EXPECT_EQ (feed.requests(), 1) << c.what << ": the next check fetched again";
        EXPECT_EQ (cached.status.version, "2.5.0") << c.what;
        EXPECT_EQ (cached.status.url, "https://u") << c.what;
        if (c.whole)
            EXPECT_EQ (cached.status.notes, c.notes) << c.what;
        else
        {
            // An empty text would pass this too, so the size check below is needed beside it.
            EXPECT_TRUE (c.notes.startsWith (cached.status.notes)) << c.what;
            EXPECT_GT (text.size(), 60000u) << c.what; // cut at the cap, not dropped
        }
    }
    cacheFile().deleteFile(); // the next test starts without a cache
}

// Escaped, the address takes 10 + 60000 * 6 = 360010 bytes. The status still carries it whole, and
// no file is left, not even a partial one.
TEST (UpdateCache, AnAnswerTooLongToCacheIsPublishedButNotWritten)
{
    // 60000 control characters take six bytes each once escaped: the address
    // alone is over the cap, and an address is never cut.
    const std::string url = "https://x/" + std::string (60000, '\x01');
    LocalFeed feed;
    feed.serve ("/feed", LocalFeed::reply (200, "{\"version\": \"2.5.0\", \"url\": \"" + url + "\"}"));
    cacheFile().deleteFile();

    const auto outcome = runCheck (localConfig (feed, "/feed"));
    EXPECT_EQ (outcome.changes, 1);
    EXPECT_EQ (outcome.status.version, "2.5.0");
    EXPECT_EQ (outcome.status.url.toStdString(), url);
    EXPECT_FALSE (cacheFile().exists());
}
