#pragma once

#include <juce_core/juce_core.h>

namespace lumeth::gl
{

// The facts the shaders share with the C++ side, as GLSL #define lines, one
// per constant, each from the C++ constant that is its home:
//   RAYS          rays in the scene (the display analysis' bands)
//   MAX_PIECES    glass pieces a frame can carry
//   GLASS_LAYERS  layers the glass is drawn in
//   AXIS_MARGIN   the frequency axis' margin on either side of the case
//   AXIS_SPAN     and its span, both in case widths
//   HORIZON_RISE  the horizon's height in the middle of the case
//   HORIZON_BEND  and how much it dips toward the sides
juce::String sharedDefines();

// A shader source as it is compiled: its "#version" line, the shared
// defines, the helpers (empty for none), then the rest of the source,
// numbered from its own second line on. A source without a "#version" first
// line gets the defines and helpers in front.
juce::String withPrelude (const juce::String& source, const juce::String& helpers);

} // namespace lumeth::gl
