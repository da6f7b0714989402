#pragma once

#include <juce_core/juce_core.h>

namespace lumeth::gl
{

// The GLSL text of the picture: the shared vertex shader, the fragment
// shaders of the four programs, and what the scene and the composite share
// (their common uniforms and helper functions), compiled into each of the
// two (ProgramSet.h).
struct ShaderSources
{
    juce::String vertex;
    juce::String scene;
    juce::String down;
    juce::String up;
    juce::String composite;
    juce::String helpers;
};

// The sources embedded in the binary.
ShaderSources embeddedShaderSources();

} // namespace lumeth::gl
