// A paced picture, drawn over many frames (the scene in bands, the bloom in
// runs of its passes, the composite in bands), is the picture a frame draws in
// one go at the same inputs and time.

#include "GlHarness.h"
#include "ImageDifference.h"
#include "TestScenes.h"

#include "gl/PictureParts.h"
#include "gl/PictureSnapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>

using namespace lumeth::gl;

namespace
{
// Pictures 3 (fading in) and 10 (faded in) of a run, each read in the frame
// that shows it. The picture clock steps 50 ms each time a picture reads it,
// so both runs see the same times and feed each scene from the same one.
std::map<int, juce::Image> picturesOf (bool paced, PixelSize size)
{
    SceneInputs inputs;
    inputs.setScene (testscenes::keyOn (1));
    inputs.setBands (-20.0f);
    inputs.tone = 1.0f;
    double clock = 1000.0;   // read on the render thread only
    inputs.clock = [&clock] { return clock += 0.05; };

    std::map<int, juce::Image> pictures;
    std::atomic<bool> done { false };
    int finished = 0;
    bool showNext = false;
    GlHarness harness (inputs, { size.width, size.height, 0.0f, embeddedShaderSources(), paced });
    harness.afterRender = [&] (int, juce::OpenGLContext&)
    {
        // A direct picture is in the window the frame it is drawn, a paced
        // one from the frame after its last band.
        if (showNext)
        {
            showNext = false;
            pictures[finished] = readPicture (0, size);
            done = pictures.size() == 2;
        }
        if (! inputs.frameDrawn.exchange (false))
            return;
        ++finished;
        if (finished != 3 && finished != 10)
            return;
        if (paced)
            showNext = true;
        else
            pictures[finished] = readPicture (0, size);
        done = pictures.size() == 2;
    };
    harness.start();
    const bool ran = GlHarness::waitFor ([&] { return done.load(); }, 300.0);
    harness.stop();
    inputs.clock = nullptr;
    if (! ran)
        return {};
    return pictures;
}
} // namespace

// At 760 x 512 the scene is 540 x 239 = 129060 pixels: four bands of 32768;
// the composite's 389120 pixels 48 bands of 8192.
TEST (PacedPicture, IsThePictureOneFrameDrawsAtTheSameInputs)
{
    const PixelSize size { 760, 512 };
    ASSERT_EQ (PictureParts (size, sceneTargetSize (size.width, 760.0f)).count(), 4 + bloomRuns + 48);

    const auto direct = picturesOf (false, size);
    const auto paced = picturesOf (true, size);
    ASSERT_EQ (direct.size(), 2u);
    ASSERT_EQ (paced.size(), 2u);
    for (const int n : { 3, 10 })
    {
        const juce::Image& a = direct.at (n);
        const juce::Image& b = paced.at (n);
        ASSERT_TRUE (a.isValid() && b.isValid());
        EXPECT_LE (largestChannelDifference (a, b).largest, 1) << "picture " << n;
        // There is a picture to compare: rays and glass, not one flat colour.
        EXPECT_NE (a.getPixelAt (size.width / 2, size.height / 3), a.getPixelAt (size.width / 5, size.height - 2))
            << "picture " << n;
    }
}
