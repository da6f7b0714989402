/*
 * Writes small images to real files and checks what is on disk afterwards: the picture itself, no
 * temporary file beside it, and folders left untouched. Each test works in its own subfolder of
 * the temporary directory, emptied beforehand, so entries can simply be counted.
 */
#include "gl/PictureSnapshot.h"

#include <gtest/gtest.h>

using namespace lumeth::gl;

namespace
{
// A file in an empty folder of its own.
juce::File scratch (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("snapshots-" + name);
    // Clears what an earlier run left, which would spoil the counts.
    folder.deleteRecursively();
    folder.createDirectory();
    return folder.getChildFile (name);
}

juce::Image solid (juce::Colour colour)
{
    // The pixels need no clearing first, as the next line fills them all.
    juce::Image image (juce::Image::ARGB, 6, 4, false);
    image.clear (image.getBounds(), colour);
    return image;
}

// Hidden ones too: the temporary file is hidden.
int filesIn (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
}
} // namespace

TEST (SnapshotFile, WritesANewFileAndReplacesAnOldOneWithoutLeavingTemporaries)
{
    const auto target = scratch ("picture.png");
    ASSERT_TRUE (writePngReplacing (target, solid (juce::Colours::red)));
    auto read = juce::ImageFileFormat::loadFrom (target);
    ASSERT_TRUE (read.isValid());
    EXPECT_EQ (read.getPixelAt (2, 2), juce::Colours::red);

    // Same path, other colour: a write that kept the old file would still read red.
    ASSERT_TRUE (writePngReplacing (target, solid (juce::Colours::blue)));
    read = juce::ImageFileFormat::loadFrom (target);
    EXPECT_EQ (read.getPixelAt (2, 2), juce::Colours::blue);
    EXPECT_EQ (filesIn (target.getParentDirectory()), 1);
}

TEST (SnapshotFile, NeverRemovesAFolderAtThePath)
{
    // Both kinds matter: a plain delete removes an empty folder but fails on a full one.
    for (bool empty : { true, false })
    {
        const auto target = scratch (empty ? "empty.png" : "full.png");
        ASSERT_TRUE (target.createDirectory());
        if (! empty)
        {
            ASSERT_TRUE (target.getChildFile ("keep.txt").replaceWithText ("mine"));
        }

        EXPECT_FALSE (writePngReplacing (target, solid (juce::Colours::red)));
        EXPECT_TRUE (target.isDirectory());
        if (! empty)
        {
            EXPECT_EQ (target.getChildFile ("keep.txt").loadFileAsString(), "mine");
        }
        // The one entry is the folder at the target path itself.
        EXPECT_EQ (filesIn (target.getParentDirectory()), 1) << "nothing left beside it";
    }
}

TEST (SnapshotFile, AMissingFolderIsAFailureNotACrash)
{
    // scratch makes only the outer folder; the one named here is never created.
    const auto target = scratch ("no-such-folder").getChildFile ("picture.png");
    EXPECT_FALSE (writePngReplacing (target, solid (juce::Colours::red)));
    EXPECT_FALSE (target.exists());
}

TEST (SnapshotFile, ARelativePathIsTakenFromTheWorkingFolder)
{
    const auto work = scratch ("work");
    work.createDirectory();
    // The working folder is shared by the whole process, so it is put back at the end.
    const auto before = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (work.setAsCurrentWorkingDirectory());
    EXPECT_EQ (snapshotFile ("shots/a.png"), work.getChildFile ("shots").getChildFile ("a.png"));
    EXPECT_EQ (snapshotFile ("a.png"), work.getChildFile ("a.png"));
    // An absolute path ignores the working folder.
    EXPECT_EQ (snapshotFile ("/abs/b.png"), juce::File ("/abs/b.png"));
    before.setAsCurrentWorkingDirectory();
}
