/*
 * Times one part per frame: frameStarted collects the previous part's end and marks a new start,
 * partDrawn marks the end, and measured hands the result out once.
 */
#include "PartTimer.h"

#include "ui/Clock.h"

namespace lumeth::gl
{
using namespace juce::gl;

void PartTimer::frameStarted (double wallSeconds)
{
    if (! checked)
    {
        checked = true;
        GLint major = 0, minor = 0;
        glGetIntegerv (GL_MAJOR_VERSION, &major);
        glGetIntegerv (GL_MINOR_VERSION, &minor);
        queries = (major > 3 || (major == 3 && minor >= 3)) && glQueryCounter != nullptr;
        if (queries)
            glGenQueries (1, &query);
        queries = query != 0;
    }
    if (pending && queries)
    {
        GLuint64 end = 0;
        glGetQueryObjectui64v (query, GL_QUERY_RESULT, &end);   // worked out at the last swap
        result = (double) ((GLint64) end - startTicks) * 1.0e-9;
        pending = false;
        ready = true;
    }
    startWall = wallSeconds;
    // Overwritten only after the pending result above has used the previous frame's start.
    if (queries)
        glGetInteger64v (GL_TIMESTAMP, &startTicks);
}

void PartTimer::partDrawn()
{
    if (queries)
    {
        glQueryCounter (query, GL_TIMESTAMP);
        // Sends the part and its timestamp query to the driver now, without waiting for them.
        glFlush();
        pending = true;
        return;
    }
    // Without queries the wait ends here, so the result is ready within the same frame.
    glFinish();
    result = ui::nowSeconds() - startWall;
    ready = true;
}

bool PartTimer::measured (double& seconds)
{
    if (! ready)
        return false;
    ready = false;
    seconds = result;
    return true;
}

void PartTimer::release() noexcept
{
    if (query != 0)
        glDeleteQueries (1, &query);
    query = 0;
    // Clearing checked makes the next context test for timer queries again.
    queries = checked = pending = ready = false;
}

} // namespace lumeth::gl
