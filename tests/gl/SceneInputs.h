#pragma once

#include "gl/Picture.h"

#include <juce_opengl/juce_opengl.h>

// What the editor and the processor own for a picture, held by a test.
struct SceneInputs
{
    juce::SpinLock sceneLock;
    lumeth::SceneFrame scene;
    std::atomic<bool> frameDrawn { false };
    std::atomic<float> heat { 0.6f }, mix { 1.0f }, density { 0.5f }, tone { 0.0f };
    std::array<std::atomic<float>, 64> bandLevels;
    std::array<std::atomic<float>, 96> fieldCurve;

    juce::CriticalSection errorLock;
    juce::StringArray errors;    // every text posted, in order
    std::function<double()> clock;   // the picture's clock; empty: the system's

    SceneInputs();
    void setScene (const lumeth::SceneFrame&);
    void setBands (float db);
    juce::StringArray postedErrors();
    lumeth::gl::PictureSources sources();
};
