/*
 * Runs one harness through a list of shots on a clock the test drives, and maps a scene's case to
 * image pixels. Before a frame, a hook applies the shot's set-up and moves the clock; after the
 * shot's last frame, another reads the picture. Both find their shot by frame number.
 */
#include "PictureShots.h"

#include "TestScenes.h"
#include "gl/PictureSnapshot.h"

#include <atomic>

std::vector<juce::Image> takeShots (SceneInputs& inputs, int width, int height, float stageScale,
                                    const std::vector<PictureShot>& shots)
{
    // The picture clock starts at 1000 s of the test's own time; picture time
    // is the clock minus that.
    constexpr double origin = 1000.0;
    std::atomic<double> now { origin };
    inputs.clock = [&now] { return now.load(); };

    // Shots of 50 and 16 frames give 51 and 67: the first draws frames 2 to 51, the second 52 to
    // 67.
    std::vector<int> lastFrame;     // frame number (from 1) that ends each shot
    int total = 1;                  // frame 1 only starts the context's clock and fade
    for (const auto& s : shots)
        lastFrame.push_back (total += s.frames);

    std::vector<juce::Image> pictures (shots.size());
    std::atomic<int> taken { 0 };
    GlHarness harness (inputs, { width, height, stageScale });
    harness.beforeRender = [&] (int n)
    {
        if (n == 1)
            return;
        size_t shot = 0;
        while (shot < shots.size() && n > lastFrame[shot])
            ++shot;
        if (shot == shots.size())
            return;
        const int first = shot == 0 ? 2 : lastFrame[shot - 1] + 1;
        if (n == first)
        {
            if (shots[shot].setUp)
                shots[shot].setUp (inputs);
            if (shots[shot].jumpTo >= 0.0)
            {
                now = origin + shots[shot].jumpTo;
                return;
            }
        }
        now = now.load() + shots[shot].step;
    };
    harness.afterRender = [&] (int n, juce::OpenGLContext&)
    {
        const int shot = taken.load();
        if (shot < (int) shots.size() && n == lastFrame[(size_t) shot])
        {
            GLint viewport[4] {};
            juce::gl::glGetIntegerv (juce::gl::GL_VIEWPORT, viewport);
            pictures[(size_t) shot] = lumeth::gl::readPicture (0, { viewport[2], viewport[3] });
            // Raised only after the picture is stored, because the full count ends the wait below.
            taken = shot + 1;
        }
    };
    harness.start();
    GlHarness::waitFor ([&] { return taken.load() == (int) shots.size(); }, 600.0);
    harness.stop();
    // The clock refers to the local now, so it must not outlive this call. After a timeout, shots
    // not reached stay null images.
    inputs.clock = nullptr;
    return pictures;
}

lumeth::SceneFrame bareCase (bool keyOn)
{
    // The argument only picks the base scene; the key marks start unlit either way.
    auto f = keyOn ? testscenes::keyOn (0) : testscenes::keyOff (0);
    f.pieceCount = 0;
    f.keyOn = 0.0f;
    for (auto& k : f.keyMask)
        k = 0.0f;
    return f;
}

float CaseInImage::horizonY (float u) const
{
    // The horizon stands 0.3 of the case height above its bottom at u = 0.5, and about 0.279 at
    // either side.
    const float hy = 0.3f - 0.085f * (u - 0.5f) * (u - 0.5f);
    return y + h - hy * h;
}

CaseInImage caseInImage (const lumeth::SceneFrame& f, float scale)
{
    return { f.caseRect[0] * scale, f.caseRect[1] * scale, f.caseRect[2] * scale, f.caseRect[3] * scale };
}
