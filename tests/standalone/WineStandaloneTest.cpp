// The Windows standalone program under Wine, in demo mode for each tone with
// the key off and on: its log, both snapshots, and a lit picture in each
// tone's own colours. scripts/test-windows.sh runs it with
//   LUMETH_WINE_BUILD  the Windows build folder (the program, and where the runs write)
//   LUMETH_WINE_TEMP   Wine's temporary folder as a Unix path (where the log goes)
// and WINEPREFIX, WINEDEBUG and HOME set for the Wine runs. The runs go one
// at a time: every Windows program of the prefix shares that temporary
// folder, and so the log.

#include "SnapshotImage.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <iostream>
#include <vector>

namespace
{
constexpr double runLimitSeconds = 240.0;   // a safety limit: Wine and llvmpipe are slow
const char* const wine = "/usr/lib/wine/wine64";
const char* const wineServer = "/usr/lib/wine/wineserver64";

juce::String variable (const char* name)
{
    const char* v = std::getenv (name);
    return v != nullptr ? juce::String (v) : juce::String();
}

// A Unix path as the Windows program sees it: Wine's Z: drive is the root.
juce::String windowsPath (const juce::File& f)
{
    return "Z:" + f.getFullPathName().replaceCharacter ('/', '\\');
}

struct WineRun
{
    int tone = 0;
    bool key = false;
    bool again = false;
    juce::String log;
    juce::File picture, controls;

    juce::String name() const { return "tone" + juce::String (tone) + (key ? "-key" : "-nokey") + (again ? "-again" : ""); }
};

// Starts the program for one run, waits for both snapshots and the log's
// "snapped" and third-frame lines (a software-drawn picture comes every few
// seconds, so the third may follow the snapshot), then ends every process
// of the prefix.
void runOnce (WineRun& run, const juce::File& build, const juce::File& temp)
{
    const auto folder = build.getChildFile ("tests/standalone-wine/" + run.name());
    folder.deleteRecursively();
    folder.createDirectory();
    // Wine's audio plays through ALSA: a null default device, so the
    // processor is prepared and the demo loop plays without a sound card.
    folder.getChildFile (".asoundrc").replaceWithText ("pcm.!default { type null }\nctl.!default { type hw card 0 }\n");
    run.picture = folder.getChildFile ("picture.png");
    run.controls = folder.getChildFile ("picture-ui.png");
    const auto log = temp.getChildFile ("lumeth-gl.log");
    log.deleteFile();

    setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    setenv ("LUMETH_DEMO", "1", 1);
    setenv ("LUMETH_TONE", juce::String (run.tone).toRawUTF8(), 1);
    setenv ("LUMETH_KEY", run.key ? "1" : "0", 1);
    setenv ("LUMETH_SNAP", windowsPath (run.picture).toRawUTF8(), 1);
    unsetenv ("LUMETH_SNAP_AT");
    unsetenv ("LUMETH_SCALE");

    juce::ChildProcess program;
    const auto exe = build.getChildFile ("plugin/Lumeth_artefacts/Release/Standalone/Lumeth.exe");
    ASSERT_TRUE (program.start (juce::StringArray { wine, exe.getFullPathName() }, 0)) << run.name();

    const auto end = juce::Time::getMillisecondCounterHiRes() + runLimitSeconds * 1000.0;
    auto done = [&] { return run.picture.existsAsFile() && run.controls.existsAsFile()
                             && log.loadFileAsString().contains ("snapped ")
                             && log.loadFileAsString().contains ("frame 3 "); };
    while (! done() && program.isRunning() && juce::Time::getMillisecondCounterHiRes() < end)
        juce::Thread::sleep (200);
    juce::Thread::sleep (300);

    juce::ChildProcess stop;
    if (stop.start (juce::StringArray { wineServer, "-k" }, 0))
        stop.waitForProcessToFinish (30000);
    program.waitForProcessToFinish (10000);
    program.kill();
    run.log = log.loadFileAsString();
    folder.getChildFile ("lumeth-gl.log").replaceWithText (run.log);
}
} // namespace

TEST (WineStandalone, EachToneAndKeyLogsSnapsAndLightsThePictureInItsColours)
{
    const auto buildPath = variable ("LUMETH_WINE_BUILD"), tempPath = variable ("LUMETH_WINE_TEMP");
    if (buildPath.isEmpty() || tempPath.isEmpty())
        GTEST_SKIP() << "run by scripts/test-windows.sh, which sets LUMETH_WINE_BUILD and LUMETH_WINE_TEMP";
    const juce::File build (buildPath), temp (tempPath);

    std::vector<WineRun> runs;
    for (int tone = 0; tone < 3; ++tone)
        for (bool key : { false, true })
            runs.push_back ({ tone, key, false, {}, {}, {} });
    runs.push_back ({ 1, false, true, {}, {}, {} });

    std::vector<Rgb> means;
    for (auto& r : runs)
    {
        SCOPED_TRACE (r.name());
        runOnce (r, build, temp);

        // The editor and the picture said what they did, in order of a start.
        for (const juce::String line : { "editor created", "context created: ", "shaders ok in ", "frame 1 ",
                                         "frame 2 ", "frame 3 " })
            EXPECT_TRUE (r.log.contains (line)) << "no \"" << line << "\" line in:\n" << r.log;
        EXPECT_TRUE (r.log.contains ("state tone " + juce::String (r.tone) + " key " + (r.key ? "1" : "0"))) << r.log;
        EXPECT_TRUE (r.log.contains ("snapped " + windowsPath (r.picture))) << r.log;
        EXPECT_TRUE (r.log.contains ("\r\n")) << "log lines end in CR LF";

        const auto picture = juce::ImageFileFormat::loadFrom (r.picture);
        ASSERT_TRUE (picture.isValid()) << r.picture.getFullPathName();
        EXPECT_EQ (picture.getWidth(), 988);
        EXPECT_EQ (picture.getHeight(), 666);
        EXPECT_TRUE (everyPixelOpaque (picture));
        const auto lit = litCasePixels (picture);
        EXPECT_GT (lit.lit, lit.inCase / 50) << "the picture stays empty";

        const auto controls = juce::ImageFileFormat::loadFrom (r.controls);
        ASSERT_TRUE (controls.isValid()) << r.controls.getFullPathName();
        EXPECT_EQ (controls.getWidth(), 988);
        EXPECT_EQ (controls.getHeight(), 666);

        means.push_back (meanColour (picture));
        std::cout << r.name() << ": " << lit.lit << " of " << lit.inCase << " case pixels lit, mean colour "
                  << means.back().r << " " << means.back().g << " " << means.back().b << "\n";
    }

    expectTonesApart (runs, means);
}
