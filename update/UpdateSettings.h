#pragma once

#include <cstddef>

namespace lumeth::upd
{

// The product's update check. The two addresses are the only ones the product
// ever uses; both are https and nothing replaces them at run time.
inline constexpr const char* versionFeedUrl = "https://verentaudio.com/lumeth/version.json";
inline constexpr const char* productPageUrl = "https://verentaudio.com/lumeth";

#ifndef LUMETH_VERSION
 #error "LUMETH_VERSION is the project's version, defined by the build"
#endif
inline constexpr const char* runningVersion = LUMETH_VERSION;
inline constexpr const char* updateThreadName = "Lumeth update check";

inline constexpr int firstWaitMs = 4000;              // after start, before anything is read
inline constexpr int stopWaitMs = 2000;               // the destructor's wait for the thread
inline constexpr int connectTimeoutMs = 10000;        // also the stall limit of a running request
inline constexpr int requestDeadlineMs = 30000;       // the whole request, however the bytes arrive
inline constexpr long long cacheLifetimeMs = 86400000; // 24 hours
inline constexpr std::size_t maxAnswerBytes = 65536;  // feed body and cache file alike
inline constexpr int maxJsonDepth = 8;                // nesting of arrays and objects; the answer is flat

} // namespace lumeth::upd
