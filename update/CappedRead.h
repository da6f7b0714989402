#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace lumeth::upd
{

// The rest of a stream as UTF-8 text, read in chunks; nothing once it holds
// more than maxBytes, so an endless or oversized source is cut off early.
std::optional<juce::String> readCapped (juce::InputStream& in, std::size_t maxBytes);

} // namespace lumeth::upd
