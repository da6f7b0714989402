// Picture snapshots of the standalone program in demo mode at scale 1.3, for
// each tone with the key off and on. The PNGs stay in the build folder.

#include "SnapshotImage.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include "../editor/FifoTrap.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>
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
    juce::String label {};   // names a run that is not one of the tone runs

    juce::String name() const
    {
        if (label.isNotEmpty())
            return label;
        return "tone" + juce::String (tone) + (key ? "-key" : "-nokey") + (again ? "-again" : "");
    }
};

juce::File snapshotFolder() { return juce::File (LUMETH_SNAPSHOT_DIR); }

// A home of the run's own, and the program started in it with the demo
// settings of this run, on its silent device whether or not the machine has
// a sound card.
void start (ProgramRun& run)
{
    run.home = snapshotFolder().getChildFile ("home-" + run.name());
    run.picture = snapshotFolder().getChildFile (run.name() + ".png");
    run.home.createDirectory();

    const struct { const char* name; juce::String value; } variables[] {
        { "HOME", run.home.getFullPathName() }, { "TMPDIR", run.home.getFullPathName() },
        { "LUMETH_DEMO", "1" }, { "LUMETH_TONE", juce::String (run.tone) }, { "LUMETH_KEY", run.key ? "1" : "0" },
        { "LUMETH_SNAP", run.picture.getFullPathName() }, { "LUMETH_SILENT", "1" },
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

    expectTonesApart (runs, means);
}

// The program's own settings file (its device set-up and last state) is
// parsed by the framework as the program opens it: a damaged or hostile one
// neither stops the program nor is written over. Three cases: nesting deep
// enough to overflow a recursive parser's stack, a DTD naming an endless
// device with an entity to look up there, and a FIFO that no one writes in
// the file's place.
TEST (StandaloneSnapshots, AHostileSettingsFileNeitherStopsTheProgramNorIsOverwritten)
{
    snapshotFolder().createDirectory();
    juce::String deep ("<?xml version=\"1.0\"?>\n<PROPERTIES>");
    for (int i = 0; i < 30000; ++i)
        deep << "<a>";
    for (int i = 0; i < 30000; ++i)
        deep << "</a>";
    deep << "</PROPERTIES>\n";
    // The framework's reader fetches the DTD when it meets an entity it does not know.
    const juce::String dtd ("<?xml version=\"1.0\"?>\n<!DOCTYPE x SYSTEM \"/dev/zero\">\n"
                            "<PROPERTIES><VALUE name=\"k\" val=\"&e;\"/></PROPERTIES>\n");

    const struct { const char* label; juce::String text; } files[] { { "settings-deep", deep }, { "settings-dtd", dtd } };
    auto settingsIn = [] (const juce::File& home) { return home.getChildFile (".config/Lumeth.settings"); };

    std::vector<ProgramRun> runs;
    for (const auto& f : files)
        runs.push_back ({ 0, false, false, {}, {}, {}, f.label });
    runs.push_back ({ 0, false, false, {}, {}, {}, "settings-fifo" });
    for (auto& r : runs)
    {
        snapshotFolder().getChildFile ("home-" + r.name()).deleteRecursively();
        snapshotFolder().getChildFile (r.name() + ".png").deleteFile();
    }
    for (size_t i = 0; i < std::size (files); ++i)
    {
        const auto file = settingsIn (snapshotFolder().getChildFile ("home-" + runs[i].name()));
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithData (files[i].text.toRawUTF8(), files[i].text.getNumBytesAsUTF8()));
    }
    fifotest::FifoTrap trap (settingsIn (snapshotFolder().getChildFile ("home-settings-fifo")), 60000);
    ASSERT_TRUE (trap.ready());

    for (auto& r : runs)
        start (r);
    const bool written = waitForPictures (runs);
    for (auto& r : runs)
        r.process->kill();

    for (size_t i = 0; i < runs.size(); ++i)
    {
        SCOPED_TRACE (runs[i].name());
        EXPECT_TRUE (runs[i].picture.existsAsFile()) << "the program never drew its picture";
        const auto log = runs[i].home.getChildFile ("lumeth-gl.log").loadFileAsString();
        EXPECT_TRUE (log.contains ("state tone 0 key 0")) << log;
        if (i < std::size (files))
        {
            EXPECT_EQ (settingsIn (runs[i].home).loadFileAsString(), files[i].text);
        }
    }
    EXPECT_FALSE (trap.sprung()) << "the program waited on the FIFO";
    EXPECT_TRUE (written);
}

// The README's command on a machine without a sound card: no output opens,
// so the program plays on its silent device; the processor is prepared, the
// demo settings apply (the editor logs them) and the demo loop lights the
// rays.
TEST (RunScript, WithoutASoundCardTheDemoPlaysOnASilentDevice)
{
    if (juce::File ("/dev/snd/controlC0").exists())
        GTEST_SKIP() << "this machine has a sound card";

    const auto home = snapshotFolder().getChildFile ("home-script");
    const auto picture = snapshotFolder().getChildFile ("script.png");
    home.deleteRecursively();
    home.createDirectory();
    picture.deleteFile();

    const pid_t pid = fork();
    ASSERT_GE (pid, 0);
    if (pid == 0)
    {
        setpgid (0, 0);
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("TMPDIR", home.getFullPathName().toRawUTF8(), 1);
        setenv ("LUMETH_BUILD_DIR", LUMETH_BUILD_DIR, 1);
        setenv ("LUMETH_TONE", "1", 1);
        setenv ("LUMETH_SNAP", picture.getFullPathName().toRawUTF8(), 1);
        setenv ("LUMETH_SNAP_AT", "3", 1);
        unsetenv ("LUMETH_DEMO");
        unsetenv ("LUMETH_SILENT");
        unsetenv ("LUMETH_SCALE");
        const juce::String out = home.getChildFile ("script-output.txt").getFullPathName();
        freopen (out.toRawUTF8(), "w", stdout);
        freopen (out.toRawUTF8(), "a", stderr);
        execl ("/bin/bash", "bash", LUMETH_RUN_SCRIPT, (char*) nullptr);
        _exit (127);
    }
    setpgid (pid, pid);

    const auto end = juce::Time::getMillisecondCounterHiRes() + snapshotLimit * 1000.0;
    const auto log = home.getChildFile ("lumeth-gl.log");
    auto done = [&] { return picture.existsAsFile() && log.loadFileAsString().contains ("snapped "); };
    int status = 0;
    bool ended = false;
    while (! done() && juce::Time::getMillisecondCounterHiRes() < end && ! ended)
    {
        juce::Thread::sleep (200);
        ended = waitpid (pid, &status, WNOHANG) == pid;
    }
    juce::Thread::sleep (300);
    if (! ended)
    {
        kill (-pid, SIGTERM);
        waitpid (pid, &status, 0);
    }
    const auto output = home.getChildFile ("script-output.txt").loadFileAsString();
    ASSERT_FALSE (ended) << "the script ended early:\n" << output;
    ASSERT_TRUE (picture.existsAsFile()) << output;

    EXPECT_TRUE (output.contains ("No sound card: the program plays on its silent audio device.")) << output;
    const auto text = log.loadFileAsString();
    EXPECT_TRUE (text.contains ("state tone 1 key 0")) << "the demo settings never applied:\n" << text;

    // The rays stand: a good part of the case is lit, not only the horizon.
    const auto image = juce::ImageFileFormat::loadFrom (picture);
    ASSERT_TRUE (image.isValid());
    const auto lit = litCasePixels (image);
    std::cout << "script run: " << lit.lit << " of " << lit.inCase << " case pixels lit\n";
    EXPECT_GT (lit.lit, lit.inCase / 50) << "the picture stays empty";
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
