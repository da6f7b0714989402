// The picture in the real window, in demo mode so its log lines can be read.
// Each fixture runs in a process of its own with LUMETH_DEMO=1 (see
// tests/CMakeLists.txt): demo mode and the frame counter are per process.
// Skipped elsewhere.

#include "DemoTestKit.h"
#include "EditorLayout.h"
#include "PictureEditorKit.h"
#include "ui/UiFont.h"

#include <cstdlib>

using namespace editortest;

namespace
{
constexpr double startLimit = 400.0; // seconds; llvmpipe draws about 1 frame a second under load

// Common ground for the three suites: it opens a counting editor on the desktop and reads back
// only what was logged since the test began.
class PictureTest : public DemoModeTest
{
protected:
    void SetUp() override
    {
        DemoModeTest::SetUp();
        // The log is appended to and may hold lines from earlier tests, so its present length
        // marks where this test's own lines start.
        logStart = logLength();
    }

    CountingEditor& openShown (lumeth::gl::ShaderSources shaders = lumeth::gl::embeddedShaderSources())
    {
        // The reference is taken before ownership moves to editor, as made is empty afterwards.
        // What is returned stays valid only until editor is reset or replaced.
        auto made = std::make_unique<CountingEditor> (proc, std::move (shaders));
        auto& e = *made;
        editor = std::move (made);
        showOnDesktop (e);
        return e;
    }

    juce::StringArray linesSinceStart() const { return logMessages (logFrom (logStart)); }

    static juce::StringArray startingWith (const juce::StringArray& lines, const char* prefix)
    {
        juce::StringArray out;
        for (const auto& l : lines)
            if (l.startsWith (prefix))
                out.add (l);
        return out;
    }

    juce::int64 logStart = 0;
};

class PictureFrames : public PictureTest {};
class PictureFailure : public PictureTest {};
class PictureAttach : public PictureTest {};

// "12.5 ms " and the like: a decimal number, " ms ".
bool isMillisecondsThenSpace (const juce::String& text)
{
    // If " ms " is missing, the whole text comes back as the number, the remainder is empty and
    // the startsWith below fails. The allowed characters include exponents such as 1e-05.
    const auto number = text.upToFirstOccurrenceOf (" ms ", false, false);
    return number.isNotEmpty() && number.containsOnly ("0123456789.e-+")
           && text.substring (number.length()).startsWith (" ms ");
}

// The overlay as the stage paints it, in design units at scale 1.
juce::Image overlayImage (LumethEditor& e)
{
    // The image starts out transparent, so two overlays can be compared pixel by pixel.
    juce::Image image (juce::Image::ARGB, 760, 512, true);
    juce::Graphics g (image);
    e.paintOverlay (g);
    return image;
}
} // namespace

// At the smallest scale: on a software rasteriser the pictures come as often
// as their cost allows, and this test waits for 120 of them.
TEST_F (PictureFrames, FirstFramesAreLoggedAtTheWindowsSize)
{
    // Set before the editor is made. The 760 x 512 design then becomes 570 x 384, the size
    // expected in the frame lines below.
    setenv ("LUMETH_SCALE", "0.75", 1);
    auto& e = openShown();
    EXPECT_EQ (e.getWidth(), 570);
    EXPECT_FALSE (e.glFrameDrawn()) << "nothing is drawn before the attach";

    ASSERT_TRUE (pumpUntilFor ([&e] { return e.glFrameDrawn(); }, startLimit));
    EXPECT_TRUE (e.glContext().isAttached());
    ASSERT_TRUE (pumpUntilFor ([this] { return logFrom (logStart).contains (" frame 120 "); }, startLimit));
    // Leaves time for further frames, so that an unwanted extra log line would be caught by the
    // exact comparison below.
    pumpMessages (200);
    EXPECT_TRUE (e.errorText().isEmpty()) << e.errorText();
    // Destroying the editor stops the render thread, so the log no longer grows while it is read.
    editor.reset();

    const auto lines = linesSinceStart();
    const auto created = startingWith (lines, "context created: ");
    ASSERT_EQ (created.size(), 1) << lines.joinIntoString ("\n");
    EXPECT_TRUE (created[0].fromFirstOccurrenceOf ("context created: ", false, false).contains (" / ")) << created[0];

    const auto shaders = startingWith (lines, "shaders ");
    ASSERT_EQ (shaders.size(), 1);
    EXPECT_TRUE (shaders[0].startsWith ("shaders ok in ")) << shaders[0];
    const auto time = shaders[0].fromFirstOccurrenceOf ("shaders ok in ", false, false);
    // Ending in " ms " means that nothing follows the time, so a good start lists no shader
    // messages.
    EXPECT_TRUE (isMillisecondsThenSpace (time) && time.endsWith (" ms ")) << shaders[0];

    const juce::StringArray frameLines { "frame 1 570x384 hdr 1 err 0", "frame 2 570x384 hdr 1 err 0",
                                         "frame 3 570x384 hdr 1 err 0", "frame 120 570x384 hdr 1 err 0" };
    // Comparing the whole list also proves that frames 4 to 119 log nothing.
    EXPECT_EQ (startingWith (lines, "frame "), frameLines);
    EXPECT_LT (lines.indexOf (created[0]), lines.indexOf (shaders[0]));
    EXPECT_LT (lines.indexOf (shaders[0]), lines.indexOf (frameLines[0]));
}

TEST_F (PictureFailure, BrokenProgramsShowOneLineEachAndDrawNothing)
{
    auto broken = lumeth::gl::embeddedShaderSources();
    // One program isn't valid GLSL and the other uses an undeclared name. The remaining sources
    // stay intact, so exactly these two should be reported.
    broken.scene = "#version 150\nvoid main() { not glsl }\n";
    broken.composite = "#version 150\nout vec4 c;\nvoid main() { c = undeclared; }\n";
    auto& e = openShown (broken);
    // This baseline has to be painted while there is still no error text.
    const auto healthy = overlayImage (e);

    ASSERT_TRUE (pumpUntilFor ([&e] { return e.errorText().isNotEmpty(); }, startLimit));
    // The count goes up with each render call, whether or not a picture results, so the renderer
    // has had 20 chances to report one wrongly.
    ASSERT_TRUE (pumpUntilFor ([&e] { return e.frames.load() >= 20; }, startLimit));
    EXPECT_FALSE (e.glFrameDrawn()) << "a failed start never reports a picture";

    juce::StringArray errorLines;
    errorLines.addTokens (e.errorText(), "\n", "");
    ASSERT_EQ (errorLines.size(), 3) << e.errorText();   // two lines and the empty rest after the last LF
    EXPECT_TRUE (errorLines[0].startsWith ("scene: ")) << errorLines[0];
    EXPECT_TRUE (errorLines[1].startsWith ("composite: ")) << errorLines[1];
    EXPECT_EQ (errorLines[2], "");

    // The overlay is the healthy one with the message fitted over it.
    auto expected = healthy.createCopy();
    {
        juce::Graphics g (expected);
        g.setColour (lumeth::ui::ink);
        g.setFont (lumeth::ui::uiFont (2, 11.0f));
        // The box leaves equal margins in the 760 x 512 design: 40 at either side, 120 above and
        // below. Font, colour, box and line limit must match the editor's own, since the
        // comparison is exact.
        g.drawFittedText ("the picture could not start: " + e.errorText(), { 40, 120, 680, 272 },
                          juce::Justification::centred, 8);
    }
    const auto shown = overlayImage (e);
    int differing = 0, changed = 0;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 760; ++x)
        {
            differing += shown.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
            changed += shown.getPixelAt (x, y) != healthy.getPixelAt (x, y) ? 1 : 0;
        }
    EXPECT_EQ (differing, 0);
    // If the message drew nothing at all, the expected image would equal the healthy one and the
    // check above would still pass; this count rules that out.
    EXPECT_GT (changed, 100) << "the message is on screen";

    editor.reset();
    const auto raw = logFrom (logStart);
    // The raw text is searched because the message spans several lines. "ms" and two spaces are
    // the end of a line's time stamp, which ties the match to the start of a message.
    const auto failed = raw.fromFirstOccurrenceOf ("ms  shaders FAILED in ", false, false);
    ASSERT_TRUE (failed.isNotEmpty()) << raw;
    EXPECT_TRUE (isMillisecondsThenSpace (failed)) << failed;
    const auto listed = failed.fromFirstOccurrenceOf (" ms ", false, false);
    EXPECT_TRUE (listed.startsWith ("scene: ")) << listed;
    // The line feed between the two errors reaches the file as CR LF, as the log does for any bare
    // LF.
    EXPECT_TRUE (listed.contains ("\r\ncomposite: ")) << listed;
    EXPECT_FALSE (raw.contains ("ms  frame ")) << "no frame is drawn, so none is logged";
}

TEST_F (PictureAttach, TheDemoDelayHoldsTheAttachBack)
{
    // A delay far longer than the test runs, so any attach seen here would have ignored it.
    setenv ("LUMETH_GL_DELAY", "100000", 1);
    auto& e = openShown();
    // Waiting for the schedule comes first; before it, an unattached context would say nothing
    // about the delay.
    ASSERT_TRUE (pumpUntilFor ([&e] { return e.glAttachScheduled(); }, 30.0)) << "the first paint schedules it";
    pumpMessages (1000);
    EXPECT_FALSE (e.glContext().isAttached());
    editor.reset();
    EXPECT_TRUE (startingWith (linesSinceStart(), "context created").isEmpty());
}

TEST_F (PictureAttach, AWindowClosedBeforeTheAttachLeavesItWithoutEffect)
{
    setenv ("LUMETH_GL_DELAY", "200", 1);
    auto& e = openShown();
    ASSERT_TRUE (pumpUntilFor ([&e] { return e.glAttachScheduled(); }, 30.0));
    editor.reset();
    // Pumps well past the delay so that the pending attach comes due after its editor is gone. It
    // must neither touch the destroyed editor nor create a context.
    pumpMessages (1000);
    EXPECT_TRUE (startingWith (linesSinceStart(), "context created").isEmpty());

    // The next window attaches as usual.
    unsetenv ("LUMETH_GL_DELAY");
    // The variable would otherwise hold for the whole process and delay this window too. From here
    // on e refers to a destroyed editor.
    auto& next = openShown();
    EXPECT_TRUE (pumpUntilFor ([&next] { return next.glContext().isAttached(); }, 30.0));
}
