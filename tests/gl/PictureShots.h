#pragma once

#include "GlHarness.h"

#include <functional>
#include <vector>

// Still pictures of a running Picture on a clock the test drives: each shot
// sets the inputs before its first frame, runs its frames with the clock
// stepping by a fixed amount, and keeps the last frame's picture.
struct PictureShot
{
    std::function<void (SceneInputs&)> setUp;   // render thread, before the shot's first frame
    int frames = 40;
    double step = 0.05;                         // picture seconds per frame
    double jumpTo = -1.0;                       // >= 0: the clock starts the shot at this picture time
};

// Runs the shots in order on one window of the given size and stage scale;
// returns one picture per shot (an invalid image when the run timed out).
std::vector<juce::Image> takeShots (SceneInputs&, int width, int height, float stageScale,
                                    const std::vector<PictureShot>& shots);

// A frame with the case of the given key mode and nothing in front of it: no
// glass, no key marks unless the test adds them.
lumeth::SceneFrame bareCase (bool keyOn);

// Where the case lies in a picture of the given design scale, in image
// pixels with y down, and the horizon's image row at a case x of 0..1.
struct CaseInImage
{
    float x, y, w, h;
    float horizonY (float u) const;
    float imageX (float u) const { return x + u * w; }
};

CaseInImage caseInImage (const lumeth::SceneFrame&, float scale);
