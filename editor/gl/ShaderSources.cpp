/*
 * Copies the GLSL texts embedded in the binary into strings, decoding each as UTF-8 with its
 * stored length.
 */
#include "ShaderSources.h"

#include "LumethBinaryData.h"

namespace lumeth::gl
{
namespace
{
juce::String textOf (const char* data, int size) { return juce::String::fromUTF8 (data, size); }
} // namespace

ShaderSources embeddedShaderSources()
{
    using namespace LumethBinary;
    // Filled by position, so the order must match the fields of ShaderSources; all are strings,
    // and the compiler would accept a swap.
    return { textOf (quad_vert_glsl, quad_vert_glslSize),
             textOf (scene_frag_glsl, scene_frag_glslSize),
             textOf (down_frag_glsl, down_frag_glslSize),
             textOf (up_frag_glsl, up_frag_glslSize),
             textOf (composite_frag_glsl, composite_frag_glslSize),
             textOf (shared_glsl, shared_glslSize) };
}

} // namespace lumeth::gl
