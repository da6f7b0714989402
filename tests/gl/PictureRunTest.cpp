/*
 * Runs a whole picture in a real window and judges it by what it leaves behind: log lines, a
 * snapshot file and posted errors. Each test fills a SceneInputs, starts a GlHarness on it, waits
 * for a sign from the render thread, stops, and then reads the results. The log and the snapshot
 * path belong to the process, and the tests compare complete lists of log lines. Each test
 * therefore needs a process of its own, with a fresh log and nothing yet at the snapshot path.
 */
#include "GlHarness.h"
#include "LogFile.h"
#include "TestScenes.h"

#include "Diagnostics.h"

#include <gtest/gtest.h>

using namespace juce::gl;

namespace
{
// llvmpipe is slow and JUCE holds the message-manager lock around frames:
// waits are long and only ever end early.
constexpr double startSeconds = 60.0;
// Longer than the start limit, since one wait covers up to 125 drawn frames.
constexpr double framesSeconds = 180.0;

juce::File snapshotTarget() { return juce::File (lumeth::snapPath()); }

// The default framebuffer as this frame left it, read on its own.
juce::Image grabDefaultFramebuffer (int w, int h)
{
    // Four bytes a pixel: 988 x 666 needs 2,632,032 bytes.
    std::vector<juce::uint8> rgba ((size_t) (w * h * 4));
    // Framebuffer 0 is the window's own; without this bind the read would come from whichever
    // framebuffer was bound for reading last.
    glBindFramebuffer (GL_READ_FRAMEBUFFER, 0);
    // No padding at row ends: the index below counts on exactly w * 4 bytes a row.
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    juce::Image image (juce::Image::ARGB, w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // OpenGL's rows start at the bottom, the image's at the top: with h = 666, image row 0
            // is read from row 665.
            const auto* p = &rgba[(size_t) (((h - 1 - y) * w + x) * 4)];
            // The window's alpha is dropped: a colour made from three bytes is opaque, so the
            // comparison with the snapshot looks at colour against full opacity.
            image.setPixelAt (x, y, juce::Colour (p[0], p[1], p[2]));
        }
    return image;
}

// Walks the size of a only, so compare the sizes separately; one differing channel is enough to
// count a pixel.
int countDifferentPixels (const juce::Image& a, const juce::Image& b)
{
    int differ = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differ += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return differ;
}
} // namespace

// The editor's stage at window scale 1.3: a 760 x 512 component scaled into a
// 988 x 666 window. On Linux the context's rendering scale ignores that
// transform; the picture must take its size from the framebuffer.
TEST (PictureRun, StartsAtWindowScaleWithTheFramebufferSizeLogsAndSnapsOnce)
{
    SceneInputs inputs;
    inputs.setScene (testscenes::keyOn (0));
    inputs.setBands (-20.0f);

    // 760 x 1.3 = 988 and 512 x 1.3 = 665.6, which makes 666.
    GlHarness harness (inputs, { 988, 666, 1.3f });
    // Atomic because the callback writes them on the render thread while this thread polls.
    std::atomic<double> renderingScale { 0.0 };
    std::atomic<bool> grabbed { false };
    juce::Image grab;
    harness.afterRender = [&] (int, juce::OpenGLContext& context)
    {
        renderingScale = context.getRenderingScale();
        // The first frame after which the file exists is the one that wrote it; the flag keeps
        // later frames from overwriting the grab.
        if (! grabbed.load() && snapshotTarget().existsAsFile())
        {
            // This frame wrote the snapshot: what it left in the window.
            grab = grabDefaultFramebuffer (988, 666);
            // Set only after the image is stored, so a thread that sees true also sees the
            // finished grab.
            grabbed = true;
        }
    };
    harness.start();

    ASSERT_TRUE (GlHarness::waitFor ([&] { return inputs.frameDrawn.load(); }, startSeconds));
    EXPECT_TRUE (inputs.postedErrors().isEmpty()) << inputs.postedErrors().joinIntoString ("|");
    // The snapshot waits for its time and the log for its third frame; either may come first, so
    // both are awaited.
    ASSERT_TRUE (GlHarness::waitFor ([&] { return grabbed.load() && harness.frames() >= 3; }, framesSeconds));
    harness.stop();

    EXPECT_NE (renderingScale.load(), 1.3) << "the premise: JUCE reports the display scale only";

    EXPECT_EQ (messagesStartingWith ("context created: ").size(), 1);
    const auto shaders = messagesStartingWith ("shaders ");
    // Fatal, because element 0 is read next.
    ASSERT_EQ (shaders.size(), 1);
    EXPECT_TRUE (shaders[0].startsWith ("shaders ok in ")) << shaders[0];
    // With no error nothing follows the time; a failed start puts its first error there.
    EXPECT_TRUE (shaders[0].endsWith (" ms ")) << shaders[0];

    const auto frames = messagesStartingWith ("frame ");
    const juce::StringArray expected { "frame 1 988x666 hdr 1 err 0", "frame 2 988x666 hdr 1 err 0",
                                       "frame 3 988x666 hdr 1 err 0" };
    // The whole list is compared, so a line for frame 4 would fail too. The run has to end before
    // frame 120, which gets a line of its own.
    EXPECT_EQ (frames, expected) << frames.joinIntoString ("|");

    const auto snapped = messagesStartingWith ("snapped ");
    ASSERT_EQ (snapped.size(), 1);
    EXPECT_EQ (snapped[0], "snapped " + snapshotTarget().getFullPathName());

    const auto png = juce::ImageFileFormat::loadFrom (snapshotTarget());
    ASSERT_TRUE (png.isValid());
    EXPECT_EQ (png.getWidth(), 988);
    EXPECT_EQ (png.getHeight(), 666);
    int seeThrough = 0;
    for (int y = 0; y < png.getHeight(); ++y)
        for (int x = 0; x < png.getWidth(); ++x)
            seeThrough += png.getPixelAt (x, y).getAlpha() != 255 ? 1 : 0;
    EXPECT_EQ (seeThrough, 0) << "every pixel opaque";
    // The snapshot is the window picture of its frame, not an internal target.
    EXPECT_EQ (countDifferentPixels (png, grab), 0);
}

// Frame lines for the first three frames of the process and its 120th only
// (a small window: llvmpipe draws it quickly).
TEST (PictureRun, LogsFramesOneTwoThreeAndOneHundredTwenty)
{
    SceneInputs inputs;
    inputs.setScene (testscenes::keyOff (2));
    inputs.setBands (-30.0f);
    // A quarter of the design size: 760 / 4 = 190 and 512 / 4 = 128.
    GlHarness harness (inputs, { 190, 128, 0.25f });
    harness.start();
    // Five frames past the last expected line, so that an extra line just after frame 120 would
    // show up.
    ASSERT_TRUE (harness.waitForFrames (125, framesSeconds));
    harness.stop();

    const juce::StringArray expected { "frame 1 190x128 hdr 1 err 0", "frame 2 190x128 hdr 1 err 0",
                                       "frame 3 190x128 hdr 1 err 0", "frame 120 190x128 hdr 1 err 0" };
    const auto frames = messagesStartingWith ("frame ");
    EXPECT_EQ (frames, expected) << frames.joinIntoString ("|");
}

// The snapshot path names a folder: it is left alone and nothing is logged.
TEST (PictureRun, ASnapshotPathThatIsAFolderIsNeitherRemovedNorLogged)
{
    // The folder has to be there before the context starts, so the first attempt at a snapshot
    // already meets it. The file inside tells an untouched folder from one removed and made again.
    const auto folder = snapshotTarget();
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("keep.txt").replaceWithText ("mine"));

    SceneInputs inputs;
    inputs.setScene (testscenes::keyOff (0));
    GlHarness harness (inputs, { 190, 128, 0.25f });
    harness.start();
    // The first drawn frame proves that the context is running; the 2.5 s below count from here.
    ASSERT_TRUE (GlHarness::waitFor ([&] { return inputs.frameDrawn.load(); }, startSeconds));
    // The snapshot time is 1 s into the context: wait well past it.
    const double until = juce::Time::getMillisecondCounterHiRes() + 2500.0;
    ASSERT_TRUE (GlHarness::waitFor ([&] { return juce::Time::getMillisecondCounterHiRes() > until; }, 10.0));
    const int framesSoFar = harness.frames();
    // Time alone proves little if a slow frame spans it: two more frames make sure that one began
    // after the snapshot was due.
    ASSERT_TRUE (harness.waitForFrames (framesSoFar + 2, framesSeconds));
    harness.stop();

    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getChildFile ("keep.txt").loadFileAsString(), "mine");
    EXPECT_TRUE (messagesStartingWith ("snapped ").isEmpty());
}

// Breaks one program, then three at once, and expects a single post with a line for each, in the
// order scene, down, up, composite.
TEST (PictureRun, FailedStartPostsOneLinePerFailedProgramAndNeverDraws)
{
    struct Case { bool scene, down, up, composite; juce::StringArray labels; };
    const Case cases[] {
        { false, true, false, false, { "down" } },
        { true, false, true, true, { "scene", "up", "composite" } },
    };
    // Both rounds write to the same log, so the number of failure lines grows by one a round.
    int logged = 0;
    for (const auto& c : cases)
    {
        auto shaders = lumeth::gl::embeddedShaderSources();
        // Well formed up to an undeclared name, so the message comes from the driver's own
        // compiler.
        const juce::String broken = "#version 150\nout vec4 O;\nvoid main() { O = undefinedThing; }\n";
        if (c.scene) shaders.scene = broken;
        if (c.down) shaders.down = broken;
        if (c.up) shaders.up = broken;
        if (c.composite) shaders.composite = broken;

        SceneInputs inputs;
        inputs.setScene (testscenes::keyOff (1));
        GlHarness harness (inputs, { 760, 512, 0.0f, shaders });
        harness.start();
        ASSERT_TRUE (GlHarness::waitFor ([&] { return ! inputs.postedErrors().isEmpty(); }, startSeconds));
        // Twenty frame rounds give a failed picture time to draw or to post again, which the
        // checks below would catch.
        ASSERT_TRUE (harness.waitForFrames (20, framesSeconds));
        harness.stop();

        EXPECT_FALSE (inputs.frameDrawn.load());
        const auto posted = inputs.postedErrors();
        ASSERT_EQ (posted.size(), 1);
        ASSERT_TRUE (posted[0].endsWith ("\n"));
        // The closing newline is trimmed so that it does not count as an empty line.
        juce::StringArray lines;
        lines.addLines (posted[0].trimEnd());
        ASSERT_EQ (lines.size(), c.labels.size()) << posted[0];
        for (int i = 0; i < lines.size(); ++i)
        {
            EXPECT_TRUE (lines[i].startsWith (c.labels[i] + ": ")) << lines[i];
            // The label, a colon and a space are two characters more than the label: "down: " is
            // 6, so a line with a message is longer.
            EXPECT_GT (lines[i].length(), c.labels[i].length() + 2) << "the driver's message is there";
        }

        const auto shaderLines = messagesStartingWith ("shaders FAILED in ");
        // Becomes 1 in the first round and 2 in the second; logged - 1 is then the index of this
        // round's line.
        ASSERT_EQ (shaderLines.size(), ++logged);
        // Only the first posted line is looked for, because logMessages splits the log at line
        // ends.
        EXPECT_TRUE (shaderLines[logged - 1].contains (" ms " + lines[0])) << shaderLines[logged - 1];
    }
    EXPECT_TRUE (messagesStartingWith ("frame ").isEmpty());
    EXPECT_TRUE (messagesStartingWith ("shaders ok").isEmpty());
}
