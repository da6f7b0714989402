#pragma once

#include "LocalFeed.h"
#include "Updater.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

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

} // namespace updtest
