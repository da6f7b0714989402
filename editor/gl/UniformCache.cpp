/*
 * Finds uniform locations by a linear search over the entries, asking the lookup only on a miss.
 */
#include "UniformCache.h"

#include <cstring>

namespace lumeth::gl
{

UniformCache::UniformCache (Lookup l) noexcept : lookup (l) {}

GLint UniformCache::askDriver (GLuint program, const char* name)
{
    return juce::gl::glGetUniformLocation (program, name);
}

GLint UniformCache::locate (GLuint program, const char* name) noexcept
{
    for (int i = 0; i < used; ++i)
        if (entries[(std::size_t) i].program == program && std::strcmp (entries[(std::size_t) i].name, name) == 0)
            return entries[(std::size_t) i].location;

    const GLint location = lookup (program, name);
    // A location of -1, meaning the program has no such active uniform, is kept too and spares
    // later driver calls.
    if (used < capacity)
        entries[(std::size_t) used++] = { program, name, location };
    return location;
}

} // namespace lumeth::gl
