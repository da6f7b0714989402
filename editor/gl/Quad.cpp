/*
 * Holds the vertex data that the passes share. create needs a current context, and bind must come
 * before draw, which is static and uses whichever vertex array is bound.
 */
#include "Quad.h"

namespace lumeth::gl
{
using namespace juce::gl;

void Quad::create() noexcept
{
    // The strip order makes two triangles, corners 0-1-2 and 1-2-3, that together cover clip
    // space.
    static constexpr GLfloat corners[] { -1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f };

    glGenVertexArrays (1, &vertexArray);
    glBindVertexArray (vertexArray);
    glGenBuffers (1, &vertexBuffer);
    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData (GL_ARRAY_BUFFER, sizeof (corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray (0);
    // Stores the bound buffer in the vertex array, so bind() need not bind the buffer again.
    glVertexAttribPointer (0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray (0);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
}

void Quad::release() noexcept
{
    if (vertexBuffer != 0)
        glDeleteBuffers (1, &vertexBuffer);
    if (vertexArray != 0)
        glDeleteVertexArrays (1, &vertexArray);
    vertexBuffer = vertexArray = 0;
}

void Quad::bind() const noexcept
{
    glBindVertexArray (vertexArray);
}

void Quad::draw (int width, int height) noexcept
{
    glViewport (0, 0, width, height);
    glDrawArrays (GL_TRIANGLE_STRIP, 0, 4);
}

} // namespace lumeth::gl
