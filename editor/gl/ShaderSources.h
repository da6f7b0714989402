#pragma once

#include <juce_core/juce_core.h>

namespace lumeth::gl
{

// The GLSL text of the picture: the shared vertex shader and the fragment
// shaders of the four programs.
struct ShaderSources
{
    juce::String vertex;
    juce::String scene;
    juce::String down;
    juce::String up;
    juce::String composite;
};

// The sources embedded in the binary.
ShaderSources embeddedShaderSources();

} // namespace lumeth::gl
