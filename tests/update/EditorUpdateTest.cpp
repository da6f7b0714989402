// The update check as the window uses it: a live updater pointed at a feed
// on 127.0.0.1 before any editor opens, so the editors take shares of it.

#include "EditorTestKit.h"
#include "UpdateCache.h"
#include "UpdateSettings.h"
#include "FifoTrap.h"
#include "UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace lumeth::upd;
using namespace updtest;

namespace
{
// Adds a local feed and further windows to the editor fixture. A test makes the shared updater
// first and opens windows afterwards, so that they join it instead of starting a check of their
// own.
class EditorUpdate : public editortest::EditorTest
{
protected:
    // Another window on the same processor. The caller owns it, whereas the one from open() stays
    // in the fixture's editor member.
    std::unique_ptr<LumethEditor> openAnother() { return std::make_unique<LumethEditor> (proc); }

    // The notice appears through the window's own message-driven updates, so messages must be
    // pumped while waiting for it.
    static bool chipShown (LumethEditor& e)
    {
        return editortest::pumpUntil ([&e] { return e.updateChip.isVisible(); });
    }

    LocalFeed feed;
};
} // namespace

TEST_F (EditorUpdate, TwoWindowsShareOneCheckAndShowTheNewerVersion)
{
    feed.serve ("/feed", LocalFeed::reply (200, feedJson ("2.1.0", "https://x/page")));
    auto live = Updater::shared (localConfig (feed, "/feed"));

    auto& first = open();
    auto second = openAnother();
    // Comparing the pointers shows that both windows hold this very updater, not equal copies.
    EXPECT_EQ (first.updater(), live);
    EXPECT_EQ (second->updater(), live);

    ASSERT_TRUE (chipShown (first));
    ASSERT_TRUE (chipShown (*second));
    for (auto* e : { &first, second.get() })
        EXPECT_EQ (e->updateChip.getButtonText(), "update 2.1.0");
    EXPECT_EQ (feed.requests ("/feed"), 1);

    // A window opened after the check shows the notice from its first tick.
    auto third = openAnother();
    // No messages are pumped between opening this window and looking at it.
    EXPECT_TRUE (third->updateChip.isVisible());
    EXPECT_EQ (feed.requests(), 1);
}

TEST_F (EditorUpdate, TheSameVersionLeavesTheNoticeHidden)
{
    feed.serve ("/feed", LocalFeed::reply (200, feedJson ("2.0.0")));
    auto live = Updater::shared (localConfig (feed, "/feed"));
    auto& e = open();
    ASSERT_TRUE (finishes (*live));
    editortest::pumpMessages (200);
    // The window has taken in the one published result, so the hidden notice below is its answer
    // to that result and not just a sign that nothing has arrived yet.
    EXPECT_EQ (e.lastUpdateCount(), 1);
    EXPECT_FALSE (e.updateChip.isVisible());
}

TEST_F (EditorUpdate, TheNoticeOpensTheFeedsPageOrElseTheProductPage)
{
    // The feed's address is opened when it is https; the plain http one gives way to the product
    // page.
    struct Case { const char* url; juce::String opened; };
    const Case cases[] { { "https://x/page", "https://x/page" }, { "http://x/page", productPageUrl } };
    for (const auto& c : cases)
    {
        cacheFile().deleteFile(); // each case asks the feed
        LocalFeed server;
        server.serve ("/feed", LocalFeed::reply (200, feedJson ("2.1.0", c.url)));
        auto live = Updater::shared (localConfig (server, "/feed"));
        auto& e = open();
        juce::StringArray opened;
        // Records the address in place of opening a browser.
        e.setPageOpener ([&opened] (const juce::String& url) { opened.add (url); });
        ASSERT_TRUE (chipShown (e)) << c.url;

        e.updateChip.onClick();
        EXPECT_EQ (opened, juce::StringArray (c.opened)) << c.url;
        // Gives up the window's share of the updater, so that the next case can start one aimed at
        // its own server.
        editor.reset();
    }
}

// Each case leaves the check in a different awkward state, then times how long destroying the
// window takes.
TEST_F (EditorUpdate, ClosingTheWindowDuringAHostileCheckDoesNotWait)
{
    // Installed for the whole test, since an unhandled SIGUSR1 would end the process.
    const InterruptingHandler handler;
    struct Case { const char* what; LocalFeed::Reply reply; bool fifoCache; bool signals; };
    // The dripping body is over 9000 bytes at 150 a second, so it needs more than 60 s and is
    // still arriving when the window closes.
    const Case cases[] {
        { "a feed of 65536 [", LocalFeed::reply (200, std::string (65536, '[')), false, false },
        { "a FIFO at the cache path", LocalFeed::reply (200, feedJson ("2.1.0")), true, false },
        { "a stalled request, signalled", LocalFeed::hanging(), false, true },
        { "a feed that drips 150 bytes a second", LocalFeed::dripping (feedJson ("2.1.0") + std::string (9000, ' '), 150), false, false },
    };
    for (const auto& c : cases)
    {
        cacheFile().deleteFile();
        std::unique_ptr<fifotest::FifoTrap> trap;
        if (c.fifoCache)
            trap = std::make_unique<fifotest::FifoTrap> (cacheFile());

        LocalFeed server;
        server.serve ("/feed", c.reply);
        auto config = localConfig (server, "/feed");
        config.connectTimeoutMs = config.requestDeadlineMs = 60000; // a request still runs at the close
        auto live = Updater::shared (config);
        open();
        live.reset(); // the window holds the only share, as in a host

        // Waits until the request has reached the server, so the close doesn't simply come before
        // the check has begun.
        ASSERT_TRUE (requested (server)) << c.what;
        // Signals aimed at the updater's own thread interrupt its blocking calls, and the close
        // must still work after that.
        if (c.signals)
            for (int i = 0; i < 5; ++i)
                pthread_kill ((pthread_t) editor->updater()->getThreadId(), SIGUSR1);
        editortest::pumpMessages (200);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        // Drops the last share, so the time measured includes ending the updater and its thread.
        editor.reset();
        const auto closeMs = juce::Time::getMillisecondCounterHiRes() - start;
        if (trap != nullptr)
        {
            trap->disarm();
            EXPECT_FALSE (trap->sprung()) << c.what << ": the check waited on the FIFO";
        }
        // A safety limit far above the measured close, not a speed requirement.
        EXPECT_LT (closeMs, 10000.0) << c.what;
        // Keeps the measured time in the test report, where a slower close shows long before the
        // limit is reached.
        RecordProperty (c.what, (int) closeMs);
    }
    cacheFile().deleteFile();
}
