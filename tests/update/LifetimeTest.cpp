/*
 * Checks how an updater starts, is shared and ends. Updater::shared hands out shares of one live
 * instance whose thread runs the check, and giving up the last share stops that thread, even in
 * the first wait or in a stalled request. The tests follow this from outside, through the feed's
 * request count, the reads of the injected clock and the cache folder.
 */
#include "UpdateCache.h"
#include "UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace lumeth::upd;
using namespace updtest;

TEST (UpdaterLifetime, TheProductsConfiguration)
{
    const Updater::Config product;
    EXPECT_EQ (product.feedUrl, juce::String (versionFeedUrl));
    EXPECT_TRUE (product.feedUrl.startsWith ("https://"));
    EXPECT_EQ (product.firstWaitMs, 4000);
    EXPECT_GT (product.connectTimeoutMs, 0);
    // The wide margin is enough to show that the default clock is the real one and counts
    // milliseconds since 1970.
    EXPECT_LE (std::abs (product.nowMs() - juce::Time::currentTimeMillis()), 60000);
}

TEST (UpdaterLifetime, AStopInTheFirstFourSecondsTouchesNothing)
{
    LocalFeed feed;
    feed.serve ("/feed", LocalFeed::reply (200, feedJson ("2.1.0")));

    // Atomic because the updater may call the clock from its own thread while the test reads the
    // count.
    std::atomic<int> clockReads { 0 };
    auto config = localConfig (feed, "/feed");
    // localConfig sets this wait to 0. The product's 4000 ms come back here so that the share goes
    // while the thread is still waiting.
    config.firstWaitMs = Updater::Config {}.firstWaitMs;
    config.nowMs = [&clockReads] { ++clockReads; return testNow; };

    {
        auto updater = Updater::shared (config);
        EXPECT_EQ (updater->getThreadName(), "Lumeth update check");
    } // the only share goes: the destructor stops the thread

    EXPECT_EQ (feed.requests(), 0);
    EXPECT_EQ (clockReads.load(), 0);
    // The folder is looked at but not cleared beforehand, so this must run before any test of the
    // same process that stores a result.
    EXPECT_FALSE (cacheFile().getParentDirectory().exists());
}

TEST (UpdaterLifetime, ReleaseCancelsARequestThatHangs)
{
    LocalFeed feed;
    feed.serve ("/hang", LocalFeed::hanging());
    auto config = localConfig (feed, "/hang");
    config.connectTimeoutMs = 60000; // the request alone would stall for a minute

    auto updater = Updater::shared (config);
    // Waits up to 10 s for the server to have read the request. Released earlier, the updater
    // might stop before it connects, and no hanging request would be tested.
    for (int i = 0; i < 1000 && feed.requests() == 0; ++i)
        juce::Thread::sleep (10);
    ASSERT_EQ (feed.requests(), 1);

    const auto start = juce::Time::getMillisecondCounter();
    // This is the last share, so the call returns only after the thread has stopped.
    updater.reset();
    // A safety limit far below the stall, not a speed requirement.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 10000u);
}

TEST (UpdaterLifetime, EditorsShareOneUpdaterAndOneRequestThenTheCacheAnswers)
{
    LocalFeed feed;
    feed.serve ("/feed", LocalFeed::reply (200, feedJson ("2.1.0")));
    const auto config = localConfig (feed, "/feed");

    auto first = Updater::shared (config);
    auto second = Updater::shared (config);
    EXPECT_EQ (first, second);
    ASSERT_TRUE (finishes (*first));

    auto third = Updater::shared (config); // opened after the check: same result at once
    EXPECT_EQ (third, first);
    EXPECT_EQ (third->changeCount(), 1);
    EXPECT_EQ (feed.requests(), 1);

    // A weak pointer does not keep the updater alive, so it shows whether anything besides the
    // three shares still holds it.
    std::weak_ptr<Updater> old = first;
    first.reset();
    second.reset();
    third.reset();
    EXPECT_TRUE (old.expired());

    auto fresh = Updater::shared (config);
    ASSERT_TRUE (finishes (*fresh));
    // The new instance counts from zero again, and a result from the cache counts as one change
    // just as a fetched one does.
    EXPECT_EQ (fresh->changeCount(), 1);
    EXPECT_TRUE (fresh->status().newer);
    EXPECT_EQ (fresh->status().version, "2.1.0");
    EXPECT_EQ (feed.requests(), 1); // answered from the cache
}
