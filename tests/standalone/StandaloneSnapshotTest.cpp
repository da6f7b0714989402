// Picture snapshots of the standalone program in demo mode at scale 1.3, for
// each tone with the key off and on. The PNGs stay in the build folder.

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

namespace
{
constexpr int toneCount = 3;
constexpr double snapshotLimit = 300.0; // seconds; a safety limit, llvmpipe is slow

struct ProgramRun
{
    int tone = 0;
    bool key = false;
    bool again = false;   // a second run of the same settings
    juce::File home;
    juce::File picture;
    std::unique_ptr<juce::ChildProcess> process;

    juce::String name() const { return "tone" + juce::String (tone) + (key ? "-key" : "-nokey") + (again ? "-again" : ""); }
};

juce::File snapshotFolder() { return juce::File (LUMETH_SNAPSHOT_DIR); }

// A home whose ALSA default plays into nothing, and the program started in
// it with the demo settings of this run.
void start (ProgramRun& run)
{
    run.home = snapshotFolder().getChildFile ("home-" + run.name());
    run.picture = snapshotFolder().getChildFile (run.name() + ".png");
    run.home.createDirectory();
    run.home.getChildFile (".asoundrc").replaceWithText ("pcm.!default { type null }\nctl.!default { type hw card 0 }\n");

    const struct { const char* name; juce::String value; } variables[] {
        { "HOME", run.home.getFullPathName() }, { "TMPDIR", run.home.getFullPathName() },
        { "LUMETH_DEMO", "1" }, { "LUMETH_TONE", juce::String (run.tone) }, { "LUMETH_KEY", run.key ? "1" : "0" },
        { "LUMETH_SNAP", run.picture.getFullPathName() },
    };
    for (const auto& v : variables)
        setenv (v.name, v.value.toRawUTF8(), 1);
    unsetenv ("LUMETH_SNAP_AT");
    unsetenv ("LUMETH_SCALE");

    run.process = std::make_unique<juce::ChildProcess>();
    ASSERT_TRUE (run.process->start (LUMETH_STANDALONE, 0)) << run.name();
}

bool waitForPictures (std::vector<ProgramRun>& runs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + snapshotLimit * 1000.0;
    auto allThere = [&runs]
    {
        for (const auto& r : runs)
            if (! r.picture.existsAsFile())
                return false;
        return true;
    };
    while (! allThere() && juce::Time::getMillisecondCounterHiRes() < end)
        juce::Thread::sleep (100);
    return allThere();
}

// The picture's mean colour, 0..255 per channel: the tone sets the palette,
// the moment of the animation (and the machine's load) mostly the brightness.
struct Rgb { double r = 0, g = 0, b = 0; };

Rgb meanColour (const juce::Image& image)
{
    Rgb sum;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            sum.r += c.getRed();
            sum.g += c.getGreen();
            sum.b += c.getBlue();
        }
    const double n = (double) image.getWidth() * image.getHeight();
    return { sum.r / n, sum.g / n, sum.b / n };
}

// How far apart two colours' hues lie: each taken as its shares of r + g + b.
double hueDistance (Rgb a, Rgb b)
{
    const double sa = a.r + a.g + a.b + 1e-9, sb = b.r + b.g + b.b + 1e-9;
    return std::hypot (a.r / sa - b.r / sb, a.g / sa - b.g / sb, a.b / sa - b.b / sb);
}

bool everyPixelOpaque (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 255)
                return false;
    return true;
}
} // namespace

TEST (StandaloneSnapshots, EachToneAndKeyGivesAnOpaquePictureOfItsOwn)
{
    snapshotFolder().deleteRecursively();
    snapshotFolder().createDirectory();

    std::vector<ProgramRun> runs;
    for (int tone = 0; tone < toneCount; ++tone)
        for (bool key : { false, true })
            runs.push_back ({ tone, key, false, {}, {}, {} });
    runs.push_back ({ 1, false, true, {}, {}, {} });
    for (auto& r : runs)
        start (r);

    const bool written = waitForPictures (runs);
    for (auto& r : runs)
        r.process->kill();
    ASSERT_TRUE (written);

    std::vector<Rgb> means;
    for (const auto& r : runs)
    {
        SCOPED_TRACE (r.name());
        // The processor was prepared: it took the demo settings, and the editor logged them.
        const auto log = r.home.getChildFile ("lumeth-gl.log").loadFileAsString();
        EXPECT_TRUE (log.contains ("state tone " + juce::String (r.tone) + " key " + (r.key ? "1" : "0"))) << log;
        EXPECT_TRUE (log.contains ("snapped " + r.picture.getFullPathName())) << log;

        const auto image = juce::ImageFileFormat::loadFrom (r.picture);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 988);
        EXPECT_EQ (image.getHeight(), 666);
        EXPECT_TRUE (everyPixelOpaque (image));
        means.push_back (meanColour (image));
        std::cout << r.name() << " mean colour " << means.back().r << " " << means.back().g << " " << means.back().b << "\n";
    }

    // Two runs of the same settings have the same hue; any two tones apart.
    const double sameSettings = hueDistance (means[2], means.back());   // tone 1 key off, twice
    for (size_t i = 0; i + 1 < runs.size(); ++i)
        for (size_t j = i + 1; j + 1 < runs.size(); ++j)
            if (runs[i].tone != runs[j].tone)
            {
                EXPECT_GT (hueDistance (means[i], means[j]), juce::jmax (0.03, 3.0 * sameSettings))
                    << runs[i].name() << " and " << runs[j].name();
            }
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
