#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

// The file calls that differ between POSIX and Windows, in one place: what is
// at a path, and files opened only where they are regular files, so that a
// FIFO, a device or a link put at a path of ours is never waited on, read or
// written through.
namespace lumeth::files
{

enum class PathKind { none, regular, link, other };

// What is at the path itself, a link not followed (on Windows a reparse
// point counts as a link).
PathKind kindAt (const juce::File& path);

// A whole file's bytes, read only when the path leads to a regular file: it is
// opened without blocking and checked before anything is read. Nothing for
// any other kind of file, one that cannot be read, or one over maxBytes.
std::optional<juce::MemoryBlock> readRegularBytes (const juce::File& file, std::size_t maxBytes);

// Appends the bytes at the end in one step, creating the file when absent.
// Only a regular file of this user's own with no other name is written, never
// through a link; a write that cannot finish takes its part off again unless
// something was appended meanwhile. False when nothing or not all was written.
bool appendToOwnFile (const juce::File& file, const char* data, std::size_t size);

// Moves a file over another in one step, replacing it.
bool moveOver (const juce::File& from, const juce::File& to);

} // namespace lumeth::files
