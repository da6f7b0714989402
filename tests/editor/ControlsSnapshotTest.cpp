/*
 * Checks the three steps behind a controls snapshot: turning a delay in seconds into a tick
 * number, deriving the picture's path from the snap path, and writing the PNG over whatever stands
 * at that path. The first two are pure functions checked against tables. The writing tests each
 * work in a scratch folder of their own and judge the result by what the folder holds afterwards
 * as well as by the returned bool, so a leftover or a lost neighbour fails them too.
 */
#include <gtest/gtest.h>

#include "ControlsSnapshot.h"

#include <cmath>
#include <limits>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace lumeth;

// The expected tick is the seconds times 15, rounded to a whole number, plus 10: 4 s gives 60 + 10
// = 70.
TEST (ControlsSnapshot, TickTable)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { float seconds; int tick; };
    // Negative zero counts as zero, while any value below it means never, even -0.0001, whose
    // product would round to 0. At the top, 1.0e8 still gives a tick that fits an int, but 3.0e9
    // would give about 4.5e10, so it must yield neverSnapshotTick instead of overflowing.
    const Case cases[] {
        { 4.0f, 70 },                    // 60 + 10
        { 0.0f, 10 }, { -0.0f, 10 },
        { 0.1f, 12 },                    // 1.5000000224 rounds up
        { 2.5f, 48 },                    // 37.5 rounds to even, 38
        { 1.0e8f, 1500000010 },
        { -0.0001f, neverSnapshotTick }, { -0.5f, neverSnapshotTick }, { -1.0f, neverSnapshotTick },
        { inf, neverSnapshotTick }, { -inf, neverSnapshotTick },
        { std::numeric_limits<float>::quiet_NaN(), neverSnapshotTick },
        { 1.0e30f, neverSnapshotTick }, { 3.0e9f, neverSnapshotTick },
    };
    for (const auto& c : cases)
        EXPECT_EQ (controlsSnapshotTick (c.seconds), c.tick) << c.seconds;
}

TEST (ControlsSnapshot, NameTable)
{
    // Relative snap paths are expected to resolve against the working directory, so their rows are
    // built from it at run time.
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    struct Case { const char* snap; juce::File ui; };
    const Case cases[] {
        { "/shots/pic.png", juce::File ("/shots/pic-ui.png") },
        { "/shots/pic.final.png", juce::File ("/shots/pic.final-ui.png") },
        { "/shots/pic", juce::File ("/shots/pic-ui.png") },
        { "/shots.v2/pic", juce::File ("/shots.v2/pic-ui.png") },       // a "." in a folder name stays
        { "/shots.v2/pic.png", juce::File ("/shots.v2/pic-ui.png") },
        { "pic.png", cwd.getChildFile ("pic-ui.png") },
        { "out.d/pic", cwd.getChildFile ("out.d/pic-ui.png") },
        { "/shots/.pic", juce::File ("/shots/.pic-ui.png") },           // a hidden name has no extension
        { "/shots/.pic.png", juce::File ("/shots/.pic-ui.png") },
        { "/shots/pic/", juce::File() },                                // a folder names no picture
        { "/shots.v2/", juce::File() },
        { "", juce::File() },
    };
    // A default juce::File has an empty full path, so the rows that name no picture expect an
    // empty string here.
    for (const auto& c : cases)
        EXPECT_EQ (controlsSnapshotFile (c.snap).getFullPathName(), c.ui.getFullPathName()) << c.snap;
}

namespace
{
    // Removes the folder in its destructor, so it goes even when a failed ASSERT returns from the
    // test early.
    struct Folder
    {
        // This only picks an unused name; the constructor body makes the folder.
        juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("snap", "");
        Folder() { dir.createDirectory(); }
        ~Folder() { dir.deleteRecursively(); }

        juce::StringArray names() const
        {
            juce::StringArray out;
            // hidden files included: a temporary file left behind would be one
            for (const auto& f : dir.findChildFiles (juce::File::findFilesAndDirectories, false))
                out.add (f.getFileName());
            // The order in which a directory is listed is not fixed, so the names are sorted
            // (case-sensitively) to compare with a literal list.
            out.sort (false);
            return out;
        }
    };

    juce::Image testImage()
    {
        // Width and height differ, so swapping them would show. The image starts transparent, and
        // its one coloured pixel is fully opaque, so premultiplied alpha cannot alter the colour
        // read back.
        juce::Image img (juce::Image::ARGB, 7, 5, true);
        img.setPixelAt (3, 2, juce::Colour (0xFF20A0C0));
        return img;
    }
}

TEST (ControlsSnapshot, WritesAPngReplacingAnOldFile)
{
    Folder folder;
    const auto target = folder.dir.getChildFile ("pic-ui.png");
    ASSERT_TRUE (target.replaceWithText ("an older, longer file than the new picture will be ... " + juce::String::repeatedString ("x", 5000)));

    ASSERT_TRUE (writePngReplacing (testImage(), target));

    const auto back = juce::ImageFileFormat::loadFrom (target);
    ASSERT_TRUE (back.isValid());
    EXPECT_EQ (back.getWidth(), 7);
    EXPECT_EQ (back.getHeight(), 5);
    EXPECT_EQ (back.getPixelAt (3, 2).getARGB(), 0xFF20A0C0u);
    EXPECT_EQ (folder.names(), juce::StringArray ("pic-ui.png"));   // no temporary file left
}

// Both an empty and a filled folder are tried because juce::File::deleteFile removes an empty
// folder but fails on a filled one; clearing the target that way would lose only the first.
TEST (ControlsSnapshot, NeverRemovesAFolder)
{
    Folder folder;
    const auto empty = folder.dir.getChildFile ("empty-ui.png");
    const auto full = folder.dir.getChildFile ("full-ui.png");
    ASSERT_TRUE (empty.createDirectory());
    ASSERT_TRUE (full.createDirectory());
    ASSERT_TRUE (full.getChildFile ("inside.txt").replaceWithText ("keep"));

    EXPECT_FALSE (writePngReplacing (testImage(), empty));
    EXPECT_FALSE (writePngReplacing (testImage(), full));
    EXPECT_TRUE (empty.isDirectory());
    EXPECT_EQ (full.getChildFile ("inside.txt").loadFileAsString(), juce::String ("keep"));
    EXPECT_EQ (folder.names(), juce::StringArray ("empty-ui.png", "full-ui.png"));
}

TEST (ControlsSnapshot, ReplacesALinkInsteadOfWritingThroughIt)
{
    Folder folder;
    const auto elsewhere = folder.dir.getChildFile ("elsewhere.txt");
    ASSERT_TRUE (elsewhere.replaceWithText ("keep"));
    const auto target = folder.dir.getChildFile ("pic-ui.png");
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()), 0);

    ASSERT_TRUE (writePngReplacing (testImage(), target));
    // Loading the target follows links, so a valid picture alone would not prove that the link
    // itself was replaced.
    EXPECT_FALSE (target.isSymbolicLink());
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (target).isValid());
    EXPECT_EQ (elsewhere.loadFileAsString(), juce::String ("keep"));
}

TEST (ControlsSnapshot, AMissingFolderOrImageWritesNothing)
{
    Folder folder;
    EXPECT_FALSE (writePngReplacing (testImage(), folder.dir.getChildFile ("no/such/pic-ui.png")));
    EXPECT_FALSE (writePngReplacing (juce::Image(), folder.dir.getChildFile ("pic-ui.png")));
    // The listing includes folders, so this also shows that the missing parent "no" was not
    // created.
    EXPECT_TRUE (folder.names().isEmpty());
}

// A snapshot replaces a regular file or makes a new one; whatever else stands
// at its path (a FIFO, a device) is left as it is and nothing is written.
TEST (ControlsSnapshot, NeverReplacesAFifoOrADevice)
{
    Folder folder;
    const auto fifo = folder.dir.getChildFile ("fifo-ui.png");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (writePngReplacing (testImage(), fifo));
    struct stat st {};
    // lstat examines the entry itself without opening it or following a link.
    ASSERT_EQ (::lstat (fifo.getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_TRUE (S_ISFIFO (st.st_mode));

    // A device (as root a rename would replace it): a null device of the
    // test's own, so that a failure never touches the system's.
    const auto device = folder.dir.getChildFile ("null-ui.png");
    // Making a device node normally needs privileges; where mknod fails, this part is passed over
    // and the FIFO check still counts.
    if (::mknod (device.getFullPathName().toRawUTF8(), S_IFCHR | 0600, makedev (1, 3)) == 0)
    {
        EXPECT_FALSE (writePngReplacing (testImage(), device));
        ASSERT_EQ (::lstat (device.getFullPathName().toRawUTF8(), &st), 0);
        EXPECT_TRUE (S_ISCHR (st.st_mode));
        // Removed here so that the listing below is the same whether or not the device could be
        // made.
        device.deleteFile();
    }
    EXPECT_EQ (folder.names(), juce::StringArray ("fifo-ui.png"));
}

// What an interrupted earlier write left beside the target goes with the next
// write; anything else there, and a temporary still being written, stays.
TEST (ControlsSnapshot, AWriteRemovesTheTemporariesAnInterruptedOneLeft)
{
    Folder folder;
    const auto target = folder.dir.getChildFile ("pic-ui.png");
    const auto old = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (5);
    struct Case { const char* name; bool stale; bool removed; };
    // A removable name is an optional ".", the target's "pic-ui", "_temp", hex digits, and the
    // target's ".png" at the very end. Each stale row that stays breaks one part of this: "xyz" is
    // not hex, and ".keep" follows the extension. The last row has a matching name and is spared
    // by its age alone.
    const Case cases[] {
        { ".pic-ui_temp1a2b3c4d.png", true, true },
        { "pic-ui_tempffffffff.png", true, true },
        { ".pic-ui_temp0.png", true, true },
        { ".pic-ui_temp1a2b3c4d.png.keep", true, false },      // not a temporary's name
        { ".pic-ui_tempxyz.png", true, false },
        { ".other_temp1a2b3c4d.png", true, false },             // another file's
        { ".pic-ui_temp12345678.jpg", true, false },
        { ".pic-ui_temp9abc.png", false, false },               // still being written
    };
    for (const auto& c : cases)
    {
        const auto f = folder.dir.getChildFile (c.name);
        ASSERT_TRUE (f.replaceWithText ("partial"));
        if (c.stale)
        {
            // Set after the text is written, since writing stamps the file with the current time.
            ASSERT_TRUE (f.setLastModificationTime (old));
        }
    }

    // One write faces all the files at once, so it has to tell them apart by name and age.
    ASSERT_TRUE (writePngReplacing (testImage(), target));
    for (const auto& c : cases)
        EXPECT_EQ (folder.dir.getChildFile (c.name).exists(), ! c.removed) << c.name;
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (target).isValid());
}
