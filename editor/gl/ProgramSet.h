#pragma once

#include "ShaderSources.h"

#include <juce_opengl/juce_opengl.h>

#include <memory>

namespace lumeth::gl
{

// The picture's four shader programs, "scene", "down", "up" and "composite",
// each the shared vertex shader with its own fragment shader, every source
// compiled with the shared defines (ShaderPrelude.h), the scene's and the
// composite's with the shared helpers too.
class ProgramSet
{
public:

    // Builds all four (each replacing the one held before). Every program
    // that fails adds one line to the returned text: its label, ": " and the
    // driver's message. Empty when all four were built.
    juce::String build (juce::OpenGLContext&, const ShaderSources&);

    // Deletes the programs (scene, down, up, composite).
    void release() noexcept;

    bool ready() const noexcept { return scene && down && up && composite; }

    GLuint sceneId() const noexcept { return scene->getProgramID(); }
    GLuint downId() const noexcept { return down->getProgramID(); }
    GLuint upId() const noexcept { return up->getProgramID(); }
    GLuint compositeId() const noexcept { return composite->getProgramID(); }

private:
    std::unique_ptr<juce::OpenGLShaderProgram> scene, down, up, composite;
};

// One program from the shared vertex shader and a fragment shader, with
// attribute 0 bound to "a". On failure: nothing, and a line in errors.
std::unique_ptr<juce::OpenGLShaderProgram> compileProgram (juce::OpenGLContext&, const juce::String& vertexSource,
                                                           const juce::String& fragmentSource, const char* label,
                                                           juce::String& errors);

} // namespace lumeth::gl
