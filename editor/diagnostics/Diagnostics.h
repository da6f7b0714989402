#pragma once

#include <juce_core/juce_core.h>

namespace lumeth
{

// Diagnostics, configured only through the environment. All four are safe to
// call from any thread; each variable is read once per process.

// "LUMETH_DEMO" equals "1".
bool isDemoMode();

// "LUMETH_SNAP": path of the picture snapshot, empty when absent.
const juce::String& snapPath();

// "LUMETH_SNAP_AT" in seconds, 4 when absent; negative means never.
float snapAtSeconds();

// In demo mode, appends one line to "lumeth-gl.log" in the temporary folder.
void logLine (const juce::String& text);

} // namespace lumeth
