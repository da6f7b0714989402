#pragma once

#include "Palette.h"

namespace lumeth::ui
{

// The small record the editor shares by pointer with the widgets that draw in
// the accent colour or follow the key-mode blend. The editor writes it; the
// widgets only read it.
struct UiState
{
    int tone = 0;                               // 0 "haze", 1 "prism", 2 "pool"
    juce::Colour accent { toneAccentArgb[0] };  // animated accent colour
    float keyBlend = 1.0f;                      // animated key-mode blend, 0 off .. 1 on
};

} // namespace lumeth::ui
