#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace lumeth::upd
{

// The rest of a stream as UTF-8 text, read in chunks; nothing once it holds
// more than maxBytes, so an endless or oversized source is cut off early.
std::optional<juce::String> readCapped (juce::InputStream& in, std::size_t maxBytes);

// A whole file as UTF-8 text, read only when the path leads to a regular file:
// it is opened without blocking and checked before anything is read, so a FIFO
// or a device there is never waited on. Nothing for any other kind of file,
// one that cannot be read, or one over maxBytes.
std::optional<juce::String> readRegularFile (const juce::File& file, std::size_t maxBytes);

// The same, as the file's bytes, for a reader that judges them itself.
std::optional<juce::MemoryBlock> readRegularFileBytes (const juce::File& file, std::size_t maxBytes);

} // namespace lumeth::upd
