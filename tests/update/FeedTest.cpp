#include "FeedRequest.h"
#include "UpdateCache.h"
#include "TestEnvironment.h"
#include "UpdateTestSupport.h"
#include "ui/UpdateChip.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <iostream>
#include <mutex>

using namespace lumeth::upd;
using namespace updtest;

namespace
{
    // A JSON object naming a newer version, padded with spaces to size bytes.
    std::string objectOfSize (size_t size)
    {
        // size must not be below the length of the object itself, since the unsigned subtraction
        // would wrap round to a huge count.
        auto body = feedJson ("2.1.0");
        return body + std::string (size - body.size(), ' ');
    }
}

TEST (UpdateFeed, ReplyTable)
{
    LocalFeed feed;
    feed.serve ("/target", LocalFeed::reply (200, feedJson ("2.1.0")));

    struct Case { const char* path; LocalFeed::Reply reply; bool published; };
    const Case cases[] {
        { "/object", LocalFeed::reply (200, feedJson ("2.1.0")), true },
        { "/array", LocalFeed::reply (200, "[\"2.1.0\", \"https://x\"]"), false },
        { "/string", LocalFeed::reply (200, "\"2.1.0\""), false },
        { "/not-json", LocalFeed::reply (200, "<html>2.1.0</html>"), false },
        { "/missing", LocalFeed::reply (404, feedJson ("2.1.0")), false },
        { "/error", LocalFeed::reply (500, feedJson ("2.1.0")), false },
        { "/moved", LocalFeed::reply (302, feedJson ("2.1.0"), "Location: " + feed.url ("/target").toStdString() + "\r\n"), false },
        { "/cap", LocalFeed::reply (200, objectOfSize (65536)), true },
        { "/over-cap", LocalFeed::reply (200, objectOfSize (65537)), false },
        { "/hang", LocalFeed::hanging(), false },
        // The framework's parser recurses per level: 65536 of them overflow a thread's stack.
        { "/nested", LocalFeed::reply (200, std::string (65536, '[')), false },
        { "/nested-in-member", LocalFeed::reply (200, "{\"version\": \"2.1.0\", \"x\": " + std::string (65000, '[')), false },
        { "/after-single-quotes", LocalFeed::reply (200, "{\"version\": \"2.1.0\", \"x\": '\"', \"y\": " + std::string (65000, '[')), false },
        // The parser would gather these digits in a 64-bit integer, which overflows.
        { "/long-number", LocalFeed::reply (200, "{\"version\": 99999999999999999999, \"url\": \"https://x\"}"), false },
        { "/long-number-elsewhere", LocalFeed::reply (200, "{\"version\": \"2.1.0\", \"x\": -12345678901234567890}"), false },
        { "/digits-in-texts", LocalFeed::reply (200, feedJson ("2.1.0", "https://x/12345678901234567890", std::string (1000, '9'))), true },
        // Its number reader gathers an exponent's digits in an int, which overflows.
        { "/long-exponent", LocalFeed::reply (200, "{\"version\": \"2.1.0\", \"x\": 1e99999999999}"), false },
        { "/long-exponent-signed", LocalFeed::reply (200, "{\"version\": \"2.1.0\", \"x\": [2.5E-4294967297]}"), false },
        { "/short-exponents", LocalFeed::reply (200, "{\"version\": \"2.1.0\", \"x\": [1e308, 2.5E-0300, 1e+0009999]}"), true },
        { "/exponents-in-texts", LocalFeed::reply (200, feedJson ("2.1.0", "https://x/1e99999999999", "1E-99999999999")), true },
        { "/deep-member", LocalFeed::reply (200, "{\"version\": \"2.1.0\", \"x\": [[[[[[[[[[1]]]]]]]]]]}"), false },
        { "/brackets-in-texts", LocalFeed::reply (200, "{\"version\": \"2.1.0\", \"x\": \"\\\"" + std::string (30000, '[')
                                                        + "\", \"y\": '\\'" + std::string (30000, '{') + "'}"), true },
    };

    for (const auto& c : cases)
    {
        if (c.reply.hang && lumeth::test::runningUnderWine())
        {
            std::cout << c.path << ": left out under Wine (its HTTP client waits out a server that never answers)\n";
            continue;
        }
        feed.serve (c.path, c.reply);
        cacheFile().deleteFile();
        const int before = feed.requests (c.path);

        const auto outcome = runCheck (localConfig (feed, c.path));
        EXPECT_EQ (feed.requests (c.path) - before, 1) << c.path;
        EXPECT_TRUE (outcome.status.done) << c.path;
        EXPECT_EQ (outcome.changes, c.published ? 1 : 0) << c.path;
        EXPECT_EQ (outcome.status.newer, c.published) << c.path;
        EXPECT_EQ (outcome.status.version, c.published ? "2.1.0" : "") << c.path;
        EXPECT_EQ (cacheFile().exists(), c.published) << c.path;
    }
    EXPECT_EQ (feed.requests ("/target"), 0); // the redirect was not followed
}

TEST (UpdateFeed, ANewerVersionShowsTheChip)
{
    LocalFeed feed;
    feed.serve ("/feed", LocalFeed::reply (200, feedJson ("2.1.0", "https://x/get")));

    auto updater = Updater::shared (localConfig (feed, "/feed"));
    // The status is read only after the thread has ended, so it is the final one.
    ASSERT_TRUE (finishes (*updater));

    lumeth::ui::UpdateChip chip;
    chip.showStatus (updater->status());
    EXPECT_TRUE (chip.isVisible());
    EXPECT_EQ (chip.getButtonText(), "update 2.1.0");
    EXPECT_EQ (updater->status().url, "https://x/get");
}

TEST (UpdateFeed, AVersionThatIsNotAStringReadsAsEmpty)
{
    // A number would read as the parser's rendering of it: 18 digits are the
    // most it takes (longer ones are refused with the body, see ReplyTable).
    const char* values[] { "999999999999999999", "-999999999999999999", "3", "2.1", "true", "null", "[\"2.1.0\"]", "{\"v\": \"2.1.0\"}" };
    for (const auto* value : values)
    {
        const auto members = std::string ("\"version\": ") + value + ", \"url\": \"https://x\", \"notes\": \"n\"";
        LocalFeed feed;

        // From the feed: published without a version, and not cached.
        cacheFile().deleteFile();
        feed.serve ("/feed", LocalFeed::reply (200, "{" + members + "}"));
        const auto fetched = runCheck (localConfig (feed, "/feed"));
        EXPECT_EQ (fetched.changes, 1) << value;
        EXPECT_FALSE (fetched.status.newer) << value;
        EXPECT_EQ (fetched.status.version, "") << value;
        EXPECT_EQ (fetched.status.url, "https://x") << value;
        EXPECT_FALSE (cacheFile().exists()) << value;

        // From a valid cache: the same, without a request.
        ASSERT_TRUE (cacheFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (cacheFile().replaceWithText ("{\"t\": " + juce::String (testNow) + ", " + members + "}"));
        const auto cached = runCheck (localConfig (feed, "/feed"));
        EXPECT_EQ (feed.requests(), 1) << value;
        EXPECT_EQ (cached.changes, 1) << value;
        EXPECT_FALSE (cached.status.newer) << value;
        EXPECT_EQ (cached.status.version, "") << value;
        EXPECT_EQ (cached.status.url, "https://x") << value;
    }
    cacheFile().deleteFile(); // the next test starts without a cache
}

namespace
{
    // A feed that answers 200, hands out its first bytes, then holds the rest
    // back until it is cancelled or let go; a cancelled one ends cleanly, as
    // if its body were complete, with no error to show for it.
    class HeldBackStream : public FeedStream, private juce::InputStream
    {
    public:
        explicit HeldBackStream (std::string first) : head (std::move (first)) {}

        bool open() override { return true; }
        int statusCode() override { return 200; }
        bool failed() override { return false; }
        juce::InputStream& body() override { return *this; }
        void cancel() override { end (true); }

        // The rest of the body is empty: the answer ends after its first bytes.
        void letGo() { end (false); }
        bool wasCancelled() { std::lock_guard<std::mutex> hold (lock); return cancelled; }

    private:
        void end (bool byCancel)
        {
            {
                std::lock_guard<std::mutex> hold (lock);
                ended = true;
                cancelled = cancelled || byCancel;
            }
            endedChanged.notify_all();
        }

        int read (void* into, int bytes) override
        {
            if (sent < head.size())
            {
                const auto n = std::min (head.size() - sent, (size_t) bytes);
                std::memcpy (into, head.data() + sent, n);
                sent += n;
                return (int) n;
            }
            // A safety limit for a fetch that never cancels, not a speed requirement.
            std::unique_lock<std::mutex> hold (lock);
            endedChanged.wait_for (hold, std::chrono::seconds (30), [this] { return ended; });
            return 0;
        }
        juce::int64 getTotalLength() override { return -1; }
        bool isExhausted() override { return sent >= head.size() && ended; }
        juce::int64 getPosition() override { return (juce::int64) sent; }
        bool setPosition (juce::int64) override { return false; }

        const std::string head;
        size_t sent = 0;
        std::mutex lock;
        std::condition_variable endedChanged;
        bool ended = false, cancelled = false;
    };
}

// A whole answer arrived before the deadline, but the request stayed open
// past it: the fetch gives nothing, even from a stream that ends cleanly when
// cancelled. The same answer ended in time is the body.
TEST (UpdateFeed, AFetchPastItsDeadlineGivesNothingWhateverArrived)
{
    const auto answer = feedJson ("2.1.0");
    struct Case { const char* what; int deadlineMs; bool endsInTime; bool whole; };
    const Case cases[] {
        { "held open past a 200 ms deadline", 200, false, false },
        { "ended well inside a 60 s deadline", 60000, true, true },
    };
    for (const auto& c : cases)
    {
        HeldBackStream stream (answer);
        FeedRequest request;
        juce::String body = "not fetched";
        std::thread fetching ([&] { body = request.fetch (stream, c.deadlineMs); });
        if (c.endsInTime)
            stream.letGo();
        fetching.join();
        EXPECT_EQ (body, c.whole ? juce::String (answer) : juce::String()) << c.what;
        EXPECT_EQ (stream.wasCancelled(), ! c.endsInTime) << c.what;
    }
}
