#pragma once

#include "FeedAnswer.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace lumeth::upd
{

// "update-check.json" in the per-user application-data folder, under
// "Verent Audio"/"Lumeth". Builds the path only.
juce::File cacheFile();

// The cached answer, when the file holds a JSON object whose "t" is above 0
// and lies at most 24 hours (exclusive) and at least 0 ms before nowMs.
// Missing, oversized or unreadable files give nothing, and so do texts the
// parser cannot take safely (see parseBoundedJson) and anything at the path
// but a regular file.
std::optional<FeedAnswer> readCache (const juce::File& file, juce::int64 nowMs);

// Replaces the file whole with {"t", "version", "url", "notes"} in that order,
// as standard JSON with CR LF line ends (written beside it, then moved over
// it), creating its folder if needed. The notes are cut to keep the file
// within what readCache accepts; an answer whose other members alone are too
// long is not written. Failures are ignored.
void writeCache (const juce::File& file, juce::int64 fetchedMs, const FeedAnswer& answer);

} // namespace lumeth::upd
