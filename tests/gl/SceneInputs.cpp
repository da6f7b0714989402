/*
 * Fills the values a running picture reads and collects the errors it posts, guarding the frame
 * and the texts with a lock each.
 */
#include "SceneInputs.h"

SceneInputs::SceneInputs()
{
    setBands (-120.0f);
    for (auto& f : fieldCurve)
        f.store (0.0f);
}

void SceneInputs::setScene (const lumeth::SceneFrame& frame)
{
    const juce::SpinLock::ScopedLockType lock (sceneLock);
    scene = frame;
}

void SceneInputs::setBands (float db)
{
    for (auto& b : bandLevels)
        b.store (db);
}

juce::StringArray SceneInputs::postedErrors()
{
    const juce::ScopedLock lock (errorLock);
    return errors;
}

lumeth::gl::PictureSources SceneInputs::sources()
{
    // The error callback holds this object's address, so the object must outlive the sources and
    // stay where it is.
    return { sceneLock, scene, frameDrawn, heat, mix, density, tone, bandLevels, fieldCurve,
             [this] (const juce::String& text)
             {
                 const juce::ScopedLock lock (errorLock);
                 errors.add (text);
             },
             clock };
}
