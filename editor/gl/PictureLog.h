#pragma once

#include "PictureSizes.h"

#include <juce_core/juce_core.h>

namespace lumeth::gl
{

// The picture's lines in the demo log. Outside demo mode nothing is built.

// "context created: " + GL_VERSION + " / " + GL_RENDERER, from the current context.
void logContextCreated();

// "shaders ok in N ms " or "shaders FAILED in N ms " followed by the errors.
void logShaders (bool ok, double milliseconds, const juce::String& errors);

// Counts a drawn frame, process-wide; frames 1, 2, 3 and 120 write
// "frame n WxH hdr h err e" with the pending GL error. Returns the number.
long long countFrame (PixelSize picture, bool hdr);

// The text of a shaders line, for its two callers and for tests.
juce::String shadersLine (bool ok, double milliseconds, const juce::String& errors);

} // namespace lumeth::gl
