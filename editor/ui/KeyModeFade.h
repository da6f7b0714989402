#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "Easing.h"

namespace lumeth::ui
{

// The usual fade of the widgets that belong to the key mode: invisible up to
// half the key-mode blend, fully there at the end of it.
inline float keyModeFade (float keyBlend) { return smoothstep01 ((keyBlend - 0.5f) * 2.0f); }

// Key-mode widgets take clicks only past half the blend.
inline bool keyModeTakesClicks (float keyBlend) noexcept { return keyBlend > 0.5f; }

// Sets the component's opacity to the fade when it differs from it.
inline void applyKeyModeFade (juce::Component& c, float keyBlend)
{
    const float f = keyModeFade (keyBlend);
    if (f != c.getAlpha())
        c.setAlpha (f);
}

// Each tick: the fade, and clicks only past half the blend.
inline void followKeyMode (juce::Component& c, float keyBlend)
{
    applyKeyModeFade (c, keyBlend);
    c.setInterceptsMouseClicks (keyModeTakesClicks (keyBlend), false);
}

} // namespace lumeth::ui
