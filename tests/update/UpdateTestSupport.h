#pragma once

#include "LocalFeed.h"
#include "Updater.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <string>

#if ! defined(_WIN32)
 #include <pthread.h>
 #include <signal.h>
 #include <time.h>
#endif

namespace updtest
{

// A moment in 2023, in ms since 1970 UTC, that every injected clock reads.
constexpr juce::int64 testNow = 1700000000000LL;

// The product's configuration pointed at a local feed path, with no first
// wait, a short stall limit and a fixed clock.
inline lumeth::upd::Updater::Config localConfig (const LocalFeed& feed, const std::string& path,
                                                 juce::int64 now = testNow)
{
    lumeth::upd::Updater::Config config;
    config.feedUrl = feed.url (path);
    config.firstWaitMs = 0;
    config.connectTimeoutMs = 1000;
    config.nowMs = [now] { return now; };
    return config;
}

// Waits for the check to end (a safety limit, not a speed requirement).
inline bool finishes (lumeth::upd::Updater& updater)
{
    return updater.waitForThreadToExit (30000);
}

// One check from start to end: the status it published and the count.
struct Outcome
{
    lumeth::upd::UpdateStatus status;
    int changes = -1;
};

inline Outcome runCheck (const lumeth::upd::Updater::Config& config)
{
    auto updater = lumeth::upd::Updater::shared (config);
    if (! finishes (*updater))
        return {};
    return { updater->status(), updater->changeCount() };
}

inline std::string feedJson (const std::string& version, const std::string& url = "https://x",
                             const std::string& notes = "fixes")
{
    return "{\"version\": \"" + version + "\", \"url\": \"" + url + "\", \"notes\": \"" + notes + "\"}";
}

// Waits until the feed has had its one request (a safety limit, not a speed
// requirement).
inline bool requested (const LocalFeed& feed)
{
    for (int i = 0; i < 1000 && feed.requests() == 0; ++i)
        juce::Thread::sleep (10);
    return feed.requests() == 1;
}

#if ! defined(_WIN32)
// POSIX signals (Windows has none that reach a thread):
// a host's SIGUSR1 handler of the common kind while it lives: installed
// without SA_RESTART, so a system call it interrupts fails with EINTR.
class InterruptingHandler
{
public:
    InterruptingHandler()
    {
        struct sigaction action {};
        action.sa_handler = [] (int) { calls() += 1; };
        sigemptyset (&action.sa_mask);
        action.sa_flags = 0;
        sigaction (SIGUSR1, &action, &previous);
    }
    ~InterruptingHandler() { sigaction (SIGUSR1, &previous, nullptr); }
    InterruptingHandler (const InterruptingHandler&) = delete;
    InterruptingHandler& operator= (const InterruptingHandler&) = delete;

    static std::atomic<int>& calls()
    {
        static std::atomic<int> count { 0 };
        return count;
    }

private:
    struct sigaction previous {};
};

// CPU time a thread has used so far, in seconds; below 0 when unknown.
inline double threadCpuSeconds (pthread_t thread)
{
    clockid_t clock {};
    timespec t {};
    if (pthread_getcpuclockid (thread, &clock) != 0 || clock_gettime (clock, &t) != 0)
        return -1.0;
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

#endif

} // namespace updtest
