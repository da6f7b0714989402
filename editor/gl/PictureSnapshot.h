#pragma once

#include "PictureSizes.h"

#include <juce_graphics/juce_graphics.h>
#include <juce_opengl/juce_opengl.h>

namespace lumeth::gl
{

// The picture snapshot ("LUMETH_SNAP"): once per process, the first drawn
// frame whose picture time passes "LUMETH_SNAP_AT".

// True for exactly one caller per process, once the time has come.
bool claimSnapshot (float pictureSeconds) noexcept;

// Reads the picture from `framebuffer` (bound for reading and drawing),
// writes it to the snapshot path and, when written, logs "snapped ".
void takeSnapshot (GLuint framebuffer, PixelSize picture);

// The W x H picture of `framebuffer` as an opaque image, top row first.
juce::Image readPicture (GLuint framebuffer, PixelSize picture);

// A snapshot path as a file: a relative path is taken from the working folder.
juce::File snapshotFile (const juce::String& path);

// Writes the image as PNG as the controls snapshot does (writePngReplacing
// in ControlsSnapshot.h): replacing only a regular file or a link, or making
// a new one. True when the file was written.
bool writePngReplacing (const juce::File& target, const juce::Image& image);

} // namespace lumeth::gl
