#pragma once

#include <juce_opengl/juce_opengl.h>

#include <array>

namespace lumeth::gl
{

// Uniform locations looked up once per (program, name) per context. Names
// must be texts with static lifetime: the cache keeps the pointer and compares
// the texts. When it is full, further names are looked up on every call.
class UniformCache
{
public:
    using Lookup = GLint (*) (GLuint program, const char* name);

    static constexpr int capacity = 96;

    // The lookup asks the driver; tests hand in their own.
    explicit UniformCache (Lookup lookup = askDriver) noexcept;

    GLint locate (GLuint program, const char* name) noexcept;

    // Forget every entry: program ids of an earlier context are not trusted.
    void clear() noexcept { used = 0; }
    int size() const noexcept { return used; }

    static GLint askDriver (GLuint program, const char* name);

private:
    struct Entry
    {
        GLuint program = 0;
        const char* name = nullptr;
        GLint location = -1;
    };

    Lookup lookup;
    std::array<Entry, capacity> entries {};
    int used = 0;
};

} // namespace lumeth::gl
