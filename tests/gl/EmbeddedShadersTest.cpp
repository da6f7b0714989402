#include "gl/ShaderSources.h"

#include <gtest/gtest.h>

// The program carries the shader files as they are in the source tree: an
// edited shader is embedded again by the next build, however small.
TEST (EmbeddedShaders, MatchTheFilesInTheSourceTree)
{
    const auto embedded = lumeth::gl::embeddedShaderSources();
    const juce::File folder (LUMETH_SHADER_FOLDER);
    const struct { const char* file; juce::String text; } shaders[] {
        { "quad_vert.glsl", embedded.vertex },
        { "scene_frag.glsl", embedded.scene },
        { "down_frag.glsl", embedded.down },
        { "up_frag.glsl", embedded.up },
        { "composite_frag.glsl", embedded.composite },
        { "shared.glsl", embedded.helpers },
    };
    for (const auto& s : shaders)
    {
        const auto file = folder.getChildFile (s.file);
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        EXPECT_TRUE (s.text == file.loadFileAsString()) << s.file << " is stale in the build";
    }
}
