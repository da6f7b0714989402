/*
 * Compiles and links the picture's four shader programs and collects one error line for each that
 * fails. A failed program leaves its pointer empty, which makes ready() false; the id getters
 * dereference those pointers, so they need ready() to be true first.
 */
#include "ProgramSet.h"

#include "ShaderPrelude.h"

namespace lumeth::gl
{
namespace
{
// The driver's message as one line: its own line breaks folded, so the error
// text keeps one line per failed program.
juce::String oneLine (const juce::String& message)
{
    auto lines = juce::StringArray::fromLines (message.trim());
    lines.trim();
    lines.removeEmptyStrings();
    return lines.isEmpty() ? juce::String ("no message") : lines.joinIntoString ("; ");
}
} // namespace

std::unique_ptr<juce::OpenGLShaderProgram> compileProgram (juce::OpenGLContext& context, const juce::String& vertexSource,
                                                           const juce::String& fragmentSource, const char* label,
                                                           juce::String& errors)
{
    auto program = std::make_unique<juce::OpenGLShaderProgram> (context);
    bool ok = program->addVertexShader (vertexSource) && program->addFragmentShader (fragmentSource);
    if (ok)
    {
        // An attribute location takes effect at the next link, so this must come before link();
        // the quad feeds its corners through attribute 0.
        juce::gl::glBindAttribLocation (program->getProgramID(), 0, "a");
        ok = program->link();
    }
    if (ok)
        return program;

    // The message is read while the program object still exists; it is destroyed on return.
    errors << label << ": " << oneLine (program->getLastError()) << "\n";
    return {};
}

juce::String ProgramSet::build (juce::OpenGLContext& context, const ShaderSources& sources)
{
    juce::String errors;
    const auto vertex = withPrelude (sources.vertex, {});
    // A failure does not stop the builds after it, so one call reports every broken program.
    scene = compileProgram (context, vertex, withPrelude (sources.scene, sources.helpers), "scene", errors);
    down = compileProgram (context, vertex, withPrelude (sources.down, {}), "down", errors);
    up = compileProgram (context, vertex, withPrelude (sources.up, {}), "up", errors);
    composite = compileProgram (context, vertex, withPrelude (sources.composite, sources.helpers), "composite",
                                errors);
    return errors;
}

void ProgramSet::release() noexcept
{
    scene.reset();
    down.reset();
    up.reset();
    composite.reset();
}

} // namespace lumeth::gl
