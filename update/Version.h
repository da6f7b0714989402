#pragma once

#include <juce_core/juce_core.h>

namespace lumeth::upd
{

// The number pieces of a version text: trimmed, cut at the first "-", split at
// every "." (empty text gives none; empty pieces between dots count).
juce::StringArray parseVersion (const juce::String& text);

// A piece's number as the C library reads one (white space, sign, digits up to
// the first other character, 0 when none), held to the int range.
int versionPieceNumber (const juce::String& piece);

// Whether candidate is numerically newer than the running version.
bool isNewerVersion (const juce::String& candidate);

} // namespace lumeth::upd
