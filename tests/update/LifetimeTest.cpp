#include "UpdateCache.h"
#include "TestEnvironment.h"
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
    if (lumeth::test::runningUnderWine())
        GTEST_SKIP() << "Wine's HTTP client waits out a server that never answers, whatever closes its handle";
    LocalFeed feed;
    feed.serve ("/hang", LocalFeed::hanging());
    auto config = localConfig (feed, "/hang");
    config.connectTimeoutMs = 60000; // the request alone would stall for a minute

    auto updater = Updater::shared (config);
    for (int i = 0; i < 1000 && feed.requests() == 0; ++i)
        juce::Thread::sleep (10);
    ASSERT_EQ (feed.requests(), 1);

    const auto start = juce::Time::getMillisecondCounter();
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

    std::weak_ptr<Updater> old = first;
    first.reset();
    second.reset();
    third.reset();
    EXPECT_TRUE (old.expired());

    auto fresh = Updater::shared (config);
    ASSERT_TRUE (finishes (*fresh));
    EXPECT_EQ (fresh->changeCount(), 1);
    EXPECT_TRUE (fresh->status().newer);
    EXPECT_EQ (fresh->status().version, "2.1.0");
    EXPECT_EQ (feed.requests(), 1); // answered from the cache
}

#if ! defined(_WIN32) // POSIX signals
TEST (UpdaterLifetime, ASignalDuringAStalledRequestLeavesTheThreadIdle)
{
    const InterruptingHandler handler;
    cacheFile().deleteFile();
    LocalFeed feed;
    feed.serve ("/hang", LocalFeed::hanging());
    auto config = localConfig (feed, "/hang");
    config.connectTimeoutMs = config.requestDeadlineMs = 60000; // neither limit ends it during the test

    auto updater = Updater::shared (config);
    ASSERT_TRUE (requested (feed));
    const auto thread = (pthread_t) updater->getThreadId();

    // Signals for a second and a half, then half a second more: a thread that
    // spins after an interrupted wait burns about all of that time.
    const auto wallStart = juce::Time::getMillisecondCounterHiRes();
    const double cpuStart = threadCpuSeconds (thread);
    ASSERT_GE (cpuStart, 0.0);
    for (int i = 0; i < 15; ++i)
    {
        pthread_kill (thread, SIGUSR1);
        juce::Thread::sleep (100);
    }
    juce::Thread::sleep (500);
    const double cpu = threadCpuSeconds (thread) - cpuStart;
    const double wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) * 0.001;

    EXPECT_LT (cpu, wall * 0.25) << "the update thread used " << cpu << " s of CPU in " << wall << " s";
    EXPECT_TRUE (updater->isThreadRunning()); // still waiting for the answer
    EXPECT_EQ (updater->changeCount(), 0);
    RecordProperty ("cpuMs", (int) (cpu * 1000.0));
    RecordProperty ("wallMs", (int) (wall * 1000.0));
}
#endif

TEST (UpdaterLifetime, ADripFeedEndsAtTheDeadline)
{
    // 150 bytes a second keeps above the stall limit of 100 a second.
    struct Case { const char* what; size_t bodyBytes; int deadlineMs; bool published; };
    const Case cases[] {
        { "9000 bytes: a minute of drip against a 1.5 s deadline", 9000, 1500, false },
        { "300 bytes: two seconds of drip inside a 20 s deadline", 300, 20000, true },
    };
    for (const auto& c : cases)
    {
        cacheFile().deleteFile();
        auto body = feedJson ("2.1.0");
        body += std::string (c.bodyBytes - body.size(), ' ');
        LocalFeed feed;
        feed.serve ("/drip", LocalFeed::dripping (body, 150));
        auto config = localConfig (feed, "/drip");
        config.connectTimeoutMs = 60000;
        config.requestDeadlineMs = c.deadlineMs;

        // finishes() gives up after 30 s, half the long drip.
        const auto outcome = runCheck (config);
        EXPECT_EQ (outcome.changes, c.published ? 1 : 0) << c.what;
        EXPECT_EQ (outcome.status.done, true) << c.what;
        EXPECT_EQ (outcome.status.version, c.published ? "2.1.0" : "") << c.what;
    }
    cacheFile().deleteFile(); // the next test starts without a cache
}
