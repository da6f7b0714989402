#pragma once

#include "gl/ProgramSet.h"
#include "gl/Quad.h"
#include "gl/RenderTargets.h"
#include "gl/UniformCache.h"

// What the picture's passes draw with, made in a context the caller holds
// current and released with the kit, for tests that call the passes directly.
struct PassKit
{
    explicit PassKit (juce::OpenGLContext& context)
    {
        errors = programs.build (context, lumeth::gl::embeddedShaderSources());
        quad.create();
    }
    ~PassKit()
    {
        targets.release();
        quad.release();
        programs.release();
    }
    PassKit (const PassKit&) = delete;
    PassKit& operator= (const PassKit&) = delete;

    lumeth::gl::ProgramSet programs;
    lumeth::gl::Quad quad;
    lumeth::gl::UniformCache uniforms;
    lumeth::gl::RenderTargets targets;
    juce::String errors;
};
