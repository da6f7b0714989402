// Not a test: renders the hand-made scenes through a Picture on a real
// window and writes each final picture as a PNG, with the render thread's
// time per frame. For looking at the picture and for measuring it.
//
//   lumeth_gl_gallery <out folder> [stage scale, default 1.3] [frames, default 12]

#include "GlHarness.h"
#include "TestScenes.h"

#include "gl/PictureSnapshot.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
// Xlib's default handler ends the process on a protocol error; with this one the run goes on.
int ignoreXError (Display*, XErrorEvent*) { return 0; }

struct Timing
{
    std::vector<double> ms;
    // Sorts a copy, so the samples keep their frame order. With an even count it takes the upper
    // middle: 1, 2, 3, 4 gives 3.
    double median() const
    {
        auto s = ms;
        std::sort (s.begin(), s.end());
        return s.empty() ? 0.0 : s[s.size() / 2];
    }
};

void runScene (const juce::File& folder, const juce::String& name, const lumeth::SceneFrame& scene, int tone,
               float scale, int frames)
{
    SceneInputs inputs;
    inputs.setScene (scene);
    inputs.tone = (float) tone;
    inputs.heat = 0.7f;
    inputs.density = 0.45f;
    // A sloping spectrum with a bump in the low mids; a gently waving field.
    for (int j = 0; j < 64; ++j)
        inputs.bandLevels[(size_t) j] = -14.0f - 30.0f * (float) j / 63.0f
                                        + 10.0f * std::exp (-0.5f * std::pow (((float) j - 18.0f) / 5.0f, 2.0f));
    for (int s = 0; s < 96; ++s)
        inputs.fieldCurve[(size_t) s] = std::sin ((float) s * 0.37f);

    // At scale 1.3 this gives 988 x 666, the height rounded from 665.6.
    const int w = juce::roundToInt (760.0f * scale), h = juce::roundToInt (512.0f * scale);
    GlHarness harness (inputs, { w, h, scale });
    Timing timing;
    double started = 0.0;
    // Atomic because the render callback sets it while the waiting thread polls it.
    std::atomic<bool> written { false };
    // The picture is taken only when this time has passed and the frame count is reached,
    // whichever comes later.
    const double firstShot = juce::Time::getMillisecondCounterHiRes() + 2500.0;
    harness.beforeRender = [&] (int)
    {
        // Finishes work still queued from before, so that it is not charged to this frame. The
        // glFinish after rendering makes the time include the frame's own drawing.
        juce::gl::glFinish();
        started = juce::Time::getMillisecondCounterHiRes();
    };
    harness.afterRender = [&] (int n, juce::OpenGLContext&)
    {
        juce::gl::glFinish();
        // The first three frames are left out of the median.
        if (n > 3)
            timing.ms.push_back (juce::Time::getMillisecondCounterHiRes() - started);
        if (! written.load() && n >= frames && juce::Time::getMillisecondCounterHiRes() > firstShot)
        {
            GLint viewport[4] {};
            juce::gl::glGetIntegerv (juce::gl::GL_VIEWPORT, viewport);
            const auto image = lumeth::gl::readPicture (0, { viewport[2], viewport[3] });
            lumeth::gl::writePngReplacing (folder.getChildFile (name + ".png"), image);
            // Set after the file is written, since the waiting thread stops the harness as soon as
            // it sees this.
            written = true;
        }
    };
    harness.start();
    // The result is not looked at: if the wait runs out, the scene is still stopped and its timing
    // line printed.
    GlHarness::waitFor ([&] { return written.load(); }, 900.0);
    harness.stop();
    std::printf ("%-16s %dx%d  frames %d  median render %.1f ms\n", name.toRawUTF8(), w, h, harness.frames(),
                 timing.median());
    std::fflush (stdout);
}
} // namespace

int main (int argc, char** argv)
{
    // Has to come before any other Xlib call, because the window is used from more than one
    // thread.
    XInitThreads();
    XSetErrorHandler (ignoreXError);
    if (argc < 2)
    {
        std::printf ("usage: lumeth_gl_gallery <out folder> [scale] [frames]\n");
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    // A relative folder is taken from the working directory, an absolute one as it stands.
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    folder.createDirectory();
    const float scale = argc > 2 ? (float) std::atof (argv[2]) : 1.3f;
    const int frames = argc > 3 ? std::atoi (argv[3]) : 12;
    const char* tones[] { "haze", "prism", "pool" };
    // An optional fourth argument picks scenes by part of their name: "pool" renders pool-key-off
    // and pool-key-on, "prism-key-on" just that one.
    const juce::String only = argc > 4 ? argv[4] : "";
    for (int tone = 0; tone < 3; ++tone)
    {
        for (bool on : { false, true })
        {
            const juce::String name = juce::String (tones[tone]) + (on ? "-key-on" : "-key-off");
            if (only.isEmpty() || name.contains (only))
                runScene (folder, name, on ? testscenes::keyOn (tone) : testscenes::keyOff (tone), tone, scale, frames);
        }
    }
    return 0;
}
