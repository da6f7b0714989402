/*
 * Makes, keeps, remakes and fails render targets inside a live context, then checks what came of
 * it. OpenGL calls need the render thread, so one frame callback runs the whole sequence and
 * stores its results in Findings; the test thread checks them once the harness has stopped. The
 * order matters: the impossible size comes after the normal ones, because a refused 16-bit format
 * leaves the targets at 8-bit from then on.
 */
#include "GlHarness.h"
#include "TestScenes.h"

#include "gl/RenderTargets.h"

#include <gtest/gtest.h>

using namespace juce::gl;
using namespace lumeth::gl;

namespace
{
// Read back from the driver, so it shows what was made and not what was asked for.
struct Level
{
    int width = 0, height = 0, format = 0;
};

// Needs the current context, and leaves no 2D texture bound on the active unit.
Level levelOf (const RenderTarget& t)
{
    Level l;
    glBindTexture (GL_TEXTURE_2D, t.textureId);
    glGetTexLevelParameteriv (GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &l.width);
    glGetTexLevelParameteriv (GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &l.height);
    glGetTexLevelParameteriv (GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &l.format);
    glBindTexture (GL_TEXTURE_2D, 0);
    return l;
}

// What the render thread found, for the test thread to check.
struct Findings
{
    bool firstMade = false, sameSizeKept = false, newSizeRemade = false;
    int remakesAfterSame = 0, remakesAfterNew = 0;
    std::vector<Level> first, resized;
    bool hdrAtFirst = false;
    // True at first, so that the checks for false cannot pass on a value nobody wrote.
    bool hugeMade = true, hugeAgain = true;
    juce::String hugeError, hugeAgainError;
    bool hdrAfterHuge = true;
    bool afterMade = false;
    Level afterHuge;
    int maxSize = 0;
};

// Scene 0 and 1 come first, then down and up of each level: level k sits at 2 + 2k and 3 + 2k, so
// index 13 is the last up level.
std::vector<Level> allLevels (const RenderTargets& t)
{
    std::vector<Level> levels { levelOf (t.scene (0)), levelOf (t.scene (1)) };
    for (int k = 0; k < bloomLevels; ++k)
    {
        levels.push_back (levelOf (t.down (k)));
        levels.push_back (levelOf (t.up (k)));
    }
    return levels;
}
} // namespace

TEST (RenderTargets, MadeAtTheirSizesKeptRemadeAndAnIncompleteEightBitTargetIsAnError)
{
    SceneInputs inputs;
    GlHarness harness (inputs, { 200, 120, 0.0f });
    Findings f;
    std::atomic<bool> done { false };
    harness.afterRender = [&] (int n, juce::OpenGLContext&)
    {
        // The sequence runs once; other frames leave the findings alone.
        if (n != 2)
            return;
        RenderTargets t;
        juce::String error;
        f.firstMade = t.ensure ({ 540, 239 }, error);
        f.hdrAtFirst = t.hdr();
        f.first = allLevels (t);
        f.sameSizeKept = t.ensure ({ 540, 239 }, error);
        f.remakesAfterSame = t.remakes();
        f.newSizeRemade = t.ensure ({ 702, 311 }, error);
        f.remakesAfterNew = t.remakes();
        f.resized = allLevels (t);

        // Wider than the driver allows: neither 16-bit nor 8-bit is complete.
        glGetIntegerv (GL_MAX_TEXTURE_SIZE, &f.maxSize);
        f.hugeMade = t.ensure ({ f.maxSize + 1, 4 }, f.hugeError);
        // A string of its own, to tell a second report from the text of the first.
        f.hugeAgain = t.ensure ({ f.maxSize + 1, 4 }, f.hugeAgainError);
        f.hdrAfterHuge = t.hdr();
        f.afterMade = t.ensure ({ 540, 239 }, error);
        f.afterHuge = levelOf (t.scene (0));
        // Textures and framebuffers have to be deleted while their context is current.
        t.release();
        // Last of all: the test thread takes the findings as complete once it sees this.
        done = true;
    };
    harness.start();
    ASSERT_TRUE (GlHarness::waitFor ([&] { return done.load(); }, 120.0));
    harness.stop();

    ASSERT_TRUE (f.firstMade);
    EXPECT_TRUE (f.hdrAtFirst) << "llvmpipe renders to 16-bit float";
    // In the order of allLevels; sizes come in pairs because up k is as large as down k.
    const int sizes[][2] { { 540, 239 }, { 540, 239 }, { 270, 119 }, { 270, 119 }, { 135, 59 }, { 135, 59 },
                           { 67, 29 }, { 67, 29 }, { 33, 14 }, { 33, 14 }, { 16, 7 }, { 16, 7 }, { 8, 3 }, { 8, 3 } };
    ASSERT_EQ (f.first.size(), 14u);
    for (size_t i = 0; i < 14; ++i)
    {
        EXPECT_EQ (f.first[i].width, sizes[i][0]) << i;
        EXPECT_EQ (f.first[i].height, sizes[i][1]) << i;
        EXPECT_EQ (f.first[i].format, (int) GL_RGBA16F) << i;
    }
    EXPECT_TRUE (f.sameSizeKept);
    // The first making counts as one, so 1 means that the second call reused it.
    EXPECT_EQ (f.remakesAfterSame, 1) << "the same size makes nothing new";
    EXPECT_TRUE (f.newSizeRemade);
    EXPECT_EQ (f.remakesAfterNew, 2);
    ASSERT_EQ (f.resized.size(), 14u);
    EXPECT_EQ (f.resized[0].width, 702);
    // 702 halves to 351, 175, 87, 43, 21 and 10.
    EXPECT_EQ (f.resized[13].width, 10);
    EXPECT_EQ (f.resized[13].height, 4);

    EXPECT_FALSE (f.hugeMade);
    EXPECT_TRUE (f.hugeError.contains ("8-bit framebuffer not complete")) << f.hugeError;
    EXPECT_TRUE (f.hugeError.startsWith ("targets: " + juce::String (f.maxSize + 1) + "x4 ")) << f.hugeError;
    EXPECT_FALSE (f.hugeAgain) << "still no targets at that size";
    EXPECT_TRUE (f.hugeAgainError.isEmpty()) << "reported once";
    EXPECT_FALSE (f.hdrAfterHuge);

    EXPECT_TRUE (f.afterMade) << "a size the driver can make works again";
    EXPECT_EQ (f.afterHuge.format, (int) GL_RGBA8) << "8-bit for good once 16-bit was refused";
}
