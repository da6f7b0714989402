#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

namespace lumeth
{

inline constexpr float defaultUiScale = 1.3f;
inline constexpr float minUiScale = 0.75f;
inline constexpr float maxUiScale = 2.0f;

// The largest settings file read; a real one holds one VALUE, a few hundred
// bytes. A larger or otherwise unsafe file is neither read nor overwritten.
inline constexpr std::size_t maxUiSettingsBytes = 64 * 1024;

// The per-user settings file shared by every instance and both deliverables:
// "Lumeth.settings" in the "Verent Audio" folder of the application-data folder.
juce::PropertiesFile& uiSettings();

// Stores the window scale (held to 0.75..2) and writes the file at once.
void setUiScale (float scale);

// The stored window scale, held to 0.75..2; 1.3 when nothing is stored.
float getUiScale();

// The rule every reader and writer of the scale applies: a value that is not
// a number reads as 0, then everything (infinities too) is held to 0.75..2.
float holdUiScale (double stored);

} // namespace lumeth
