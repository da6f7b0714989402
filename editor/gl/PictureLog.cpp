/*
 * Builds the demo log's lines for context start, shader build and selected frames. The frame
 * counter is shared by the whole process, so a second picture carries on the first one's numbers.
 */
#include "PictureLog.h"

#include "Diagnostics.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <cstdio>

namespace lumeth::gl
{
using namespace juce::gl;

namespace
{
std::atomic<long long> framesDrawn { 0 };

bool isLoggedFrame (long long n) noexcept { return n == 1 || n == 2 || n == 3 || n == 120; }

juce::String glText (GLenum name)
{
    // glGetString returns null on an error, for instance without a current context; the line then
    // shows "?".
    const auto* text = reinterpret_cast<const char*> (glGetString (name));
    return text != nullptr ? juce::String (text) : juce::String ("?");
}
} // namespace

void logContextCreated()
{
    if (isDemoMode())
        logLine ("context created: " + glText (GL_VERSION) + " / " + glText (GL_RENDERER));
}

juce::String shadersLine (bool ok, double milliseconds, const juce::String& errors)
{
    char ms[32];
    std::snprintf (ms, sizeof (ms), "%g", milliseconds);   // six significant digits
    return juce::String ("shaders ") + (ok ? "ok" : "FAILED") + " in " + juce::String (ms) + " ms " + errors;
}

void logShaders (bool ok, double milliseconds, const juce::String& errors)
{
    if (isDemoMode())
        logLine (shadersLine (ok, milliseconds, errors));
}

long long countFrame (PixelSize picture, bool hdr)
{
    const long long n = ++framesDrawn;
    // The count above goes on outside demo mode, but the GL error is fetched only for a line that
    // is written. Fetching it also clears that error flag in the driver.
    if (isLoggedFrame (n) && isDemoMode())
        logLine ("frame " + juce::String (n) + " " + juce::String (picture.width) + "x" + juce::String (picture.height)
                 + " hdr " + (hdr ? "1" : "0") + " err " + juce::String ((int) glGetError()));
    return n;
}

} // namespace lumeth::gl
