#include "GlHarness.h"
#include "PassKit.h"

#include "gl/FramePasses.h"
#include "gl/PictureSizes.h"
#include "gl/Quad.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace juce::gl;
using namespace lumeth::gl;

namespace
{
constexpr int rays = DisplayAnalysis::rays;
using Heights = std::array<float, rays>;

// The scene pass as the picture draws it from a quiet analysis (no ray, no
// sway) over a black previous frame, then drawn again with the given ray
// heights and levels in place of the quiet ones; its pixels as linear RGB.
std::vector<float> drawRays (PassKit& kit, const FrameValues& values, const Heights& e)
{
    const auto& write = kit.targets.scene (1);
    const auto& previous = kit.targets.scene (0);
    glBindFramebuffer (GL_FRAMEBUFFER, previous.framebufferId);
    glViewport (0, 0, previous.width, previous.height);
    glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT);

    const GLuint program = kit.programs.sceneId();
    const DisplayAnalysis quiet;
    drawScene (program, kit.uniforms, values, quiet, write, previous);
    glUniform1fv (kit.uniforms.locate (program, "E"), rays, e.data());
    glUniform1fv (kit.uniforms.locate (program, "EL"), rays, e.data());
    Quad::draw (write.width, write.height);

    std::vector<float> rgba ((size_t) (write.width * write.height * 4));
    glBindFramebuffer (GL_FRAMEBUFFER, write.framebufferId);
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, write.width, write.height, GL_RGBA, GL_FLOAT, rgba.data());
    return rgba;
}

// The light one picture has beyond another, summed over every pixel.
double lightBeyond (const std::vector<float>& lit, const std::vector<float>& dark)
{
    double sum = 0.0;
    for (size_t i = 0; i < lit.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            sum += juce::jmax (0.0f, lit[i + c] - dark[i + c]);
    return sum;
}
} // namespace

// A pixel sums the rays within reach of it, on both sides: each ray lit alone
// gives about the light of every other, the first and the last included
// (without heat the rays stand straight, so one differs from another only by
// where on the horizon it stands). Narrow rays (52 visible at density 1) stay
// near their own place; wide ones (8 visible at density 0) spread their light
// over many neighbours' places, a little of it past the case's sides.
TEST (SceneRays, EveryRayIsSeenByThePixelsWithinItsReach)
{
    const int lit[] { 0, 1, 2, 3, 16, 31, 32, 47, 60, 61, 62, 63 };
    struct Look { const char* name; float tone, density; };
    const Look looks[] {
        { "haze, narrow", 0.0f, 1.0f }, { "prism, narrow", 1.0f, 1.0f }, { "pool, narrow", 2.0f, 1.0f },
        { "haze, wide", 0.0f, 0.0f }, { "prism, wide", 1.0f, 0.0f }, { "pool, wide", 2.0f, 0.0f },
    };

    std::vector<std::vector<double>> light (std::size (looks));
    const bool ran = GlHarness::runOnce ([&] (juce::OpenGLContext& context)
    {
        PassKit kit (context);
        ASSERT_TRUE (kit.programs.ready()) << kit.errors;
        juce::String error;
        ASSERT_TRUE (kit.targets.ensure (sceneTargetSize (988, 760.0f), error)) << error;
        glDisable (GL_BLEND);
        glDisable (GL_DEPTH_TEST);
        glDisable (GL_SCISSOR_TEST);
        kit.quad.bind();

        for (size_t t = 0; t < std::size (looks); ++t)
        {
            FrameValues values;
            values.picture = { 988, 666 };
            values.T = 2.5f;
            values.heat = 0.0f;
            values.density = looks[t].density;
            values.tone = toneLook (looks[t].tone);
            values.visibleRays = 8.0f + 44.0f * values.density;
            values.level = 0.5f;

            const auto dark = drawRays (kit, values, Heights {});
            for (const int ray : lit)
            {
                Heights e {};
                e[(size_t) ray] = 0.6f;
                light[t].push_back (lightBeyond (drawRays (kit, values, e), dark));
            }
        }
    });
    ASSERT_TRUE (ran);

    for (size_t t = 0; t < std::size (looks); ++t)
    {
        double mean = 0.0;
        for (const double l : light[t])
            mean += l / (double) light[t].size();
        ASSERT_GT (mean, 0.0) << looks[t].name;
        for (size_t i = 0; i < std::size (lit); ++i)
        {
            EXPECT_GT (light[t][i], 0.8 * mean) << looks[t].name << ", ray " << lit[i] << ": " << light[t][i] << " against a mean of " << mean;
            EXPECT_LT (light[t][i], 1.25 * mean) << looks[t].name << ", ray " << lit[i] << ": " << light[t][i] << " against a mean of " << mean;
        }
    }
}
