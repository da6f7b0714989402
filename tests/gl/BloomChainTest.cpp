// The bloom chain's wiring: each halving reads the level above it, each
// doubling the level below it and adds the down level of its own size.

#include "GlHarness.h"
#include "PassKit.h"

#include "gl/FramePasses.h"
#include "gl/ProgramSet.h"
#include "gl/Quad.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace juce::gl;
using namespace lumeth::gl;

namespace
{
// The mean of a level's red channel: what its pixels hold in all.
float meanRed (const RenderTarget& t)
{
    std::vector<float> rgba ((size_t) (t.width * t.height * 4));
    glBindFramebuffer (GL_FRAMEBUFFER, t.framebufferId);
    glReadPixels (0, 0, t.width, t.height, GL_RGBA, GL_FLOAT, rgba.data());
    double sum = 0.0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        sum += rgba[i];
    return (float) (sum / (t.width * t.height));
}
} // namespace

// A scene of black with a two-column stripe of 1 down its middle: its mean
// is 2 / 256. Every tap set's weights sum to one and the stripe is far from
// the edges, so each halving keeps the mean, 2 / 256, if it reads the level
// above it (a halving that read the scene itself at its own size would miss
// the stripe). The smallest doubling adds its down level, 2 * 2 / 256, and
// each doubling above adds another: up level k holds (6 - k) * 2 / 256, the
// bloom (level 0) 12 / 256. Drawn whole and in the runs a paced picture draws.
TEST (BloomChain, EachLevelAddsItsDownLevel)
{
    constexpr float mean = 2.0f / 256.0f;
    struct Drawn
    {
        float down[bloomLevels] {}, up[bloomLevels] {};
    } whole, inRuns;
    const bool ran = GlHarness::runOnce ([&] (juce::OpenGLContext& context)
    {
        PassKit kit (context);
        ASSERT_TRUE (kit.programs.ready()) << kit.errors;
        auto& [programs, quad, uniforms, targets, errors] = kit;
        juce::String error;
        ASSERT_TRUE (targets.ensure ({ 256, 128 }, error)) << error;

        for (Drawn* d : { &whole, &inRuns })
        {
            glBindFramebuffer (GL_FRAMEBUFFER, targets.scene (0).framebufferId);
            glViewport (0, 0, targets.scene (0).width, targets.scene (0).height);
            glDisable (GL_SCISSOR_TEST);
            glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
            glClear (GL_COLOR_BUFFER_BIT);
            glEnable (GL_SCISSOR_TEST);
            glScissor (127, 0, 2, targets.scene (0).height);
            glClearColor (1.0f, 1.0f, 1.0f, 1.0f);
            glClear (GL_COLOR_BUFFER_BIT);
            glDisable (GL_SCISSOR_TEST);
            glDisable (GL_BLEND);
            quad.bind();
            if (d == &whole)
                drawBloom (programs.downId(), programs.upId(), uniforms, targets, targets.scene (0));
            else
                for (int r = 0; r < bloomRuns; ++r)
                    drawBloom (programs.downId(), programs.upId(), uniforms, targets, targets.scene (0), bloomRun (r));
            for (int k = 0; k < bloomLevels; ++k)
            {
                d->down[k] = meanRed (targets.down (k));
                d->up[k] = meanRed (targets.up (k));
            }
            // Cleared so the second drawing shows what it draws itself.
            for (int k = 0; k < bloomLevels; ++k)
                for (const RenderTarget* t : { &targets.down (k), &targets.up (k) })
                {
                    glBindFramebuffer (GL_FRAMEBUFFER, t->framebufferId);
                    glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
                    glClear (GL_COLOR_BUFFER_BIT);
                }
        }
    });
    ASSERT_TRUE (ran);

    for (const Drawn* d : { &whole, &inRuns })
    {
        const char* how = d == &whole ? "whole" : "in runs";
        for (int k = 0; k < bloomLevels; ++k)
            EXPECT_NEAR (d->down[k], mean, 0.02f * mean) << how << ", down level " << k;
        for (int k = 0; k < bloomLevels - 1; ++k)
            EXPECT_NEAR (d->up[k], (float) (bloomLevels - k) * mean, 0.02f * (float) (bloomLevels - k) * mean)
                << how << ", up level " << k;
    }
}
