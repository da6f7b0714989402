/*
 * Runs one update check on a background thread: a wait, then the cache, and only on a miss the
 * feed. The result crosses to callers under a lock. Holders of the shared pointer keep the
 * instance alive, and the last release stops and joins the thread.
 */
#include "Updater.h"

#include "ThreadSignals.h"
#include "Version.h"

#include <mutex>

namespace lumeth::upd
{

Updater::Updater (Config c)
    : juce::Thread (updateThreadName), config (std::move (c))
{
}

Updater::~Updater()
{
    // The flag is set before the wake-up, so the wait finds it; cancel() sticks, so a later fetch
    // returns at once.
    signalThreadShouldExit();
    notify();
    request.cancel();

    // A cancelled request ends within one step of the network code; the
    // thread base must not go while its thread still runs, so the wait goes
    // on past stopWaitMs rather than killing it.
    if (! waitForThreadToExit (stopWaitMs))
        waitForThreadToExit (-1);
}

std::shared_ptr<Updater> Updater::shared()
{
    return shared (Config {});
}

std::shared_ptr<Updater> Updater::shared (const Config& config)
{
    static std::mutex sharedLock;
    static std::weak_ptr<Updater> sharedInstance;

    std::lock_guard<std::mutex> hold (sharedLock);
    if (auto live = sharedInstance.lock())
        return live;

    std::shared_ptr<Updater> made (new Updater (config));
    made->startThread (juce::Thread::Priority::background);
    sharedInstance = made;
    return made;
}

UpdateStatus Updater::status() const
{
    const juce::ScopedLock hold (lock);
    return published;
}

void Updater::run()
{
    // The host's signals are handled on its own threads.
    blockOutsideSignals();

    if (wait (config.firstWaitMs) || threadShouldExit())
        return;

    // Taken before the request, so a cached answer's age includes the fetch.
    const auto now = config.nowMs();

    if (const auto cached = readCache (config.cache, now))
    {
        publish (cached->version, cached->url, cached->notes);
        return;
    }

    if (threadShouldExit())
        return;

    const auto answer = parseFeed (request.fetch (juce::URL (config.feedUrl), config.connectTimeoutMs,
                                                     config.requestDeadlineMs));
    if (! answer)
    {
        // changeCount() stays as it was: a failed check has finished but brought no result.
        markDone();
        return;
    }

    // An answer without a version is published but not cached, so it cannot hold off a later
    // request.
    if (answer->version.isNotEmpty())
        writeCache (config.cache, now, *answer);
    publish (answer->version, answer->url, answer->notes);
}

void Updater::publish (const juce::String& version, const juce::String& url, const juce::String& notes)
{
    {
        const juce::ScopedLock hold (lock);
        published.done = true;
        published.version = version;
        published.url = url;
        published.notes = notes;
        published.newer = version.isNotEmpty() && isNewerVersion (version);
    }
    // Raised after the store, so whoever sees the new count finds the result in status().
    ++changes;
}

void Updater::markDone()
{
    const juce::ScopedLock hold (lock);
    published.done = true;
}

} // namespace lumeth::upd
