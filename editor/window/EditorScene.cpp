/*
 * Gathers the widgets' eased values and bounds into a SceneInput, builds a frame from it and
 * publishes the result. buildScene writes sharedScene and latestScene copies it out under the same
 * lock, so a reader on another thread gets a whole frame.
 */
#include "LumethEditor.h"

#include "SceneBuilder.h"
#include "ui/Clock.h"

using namespace lumeth;

void LumethEditor::buildScene (double now)
{
    SceneInput in;
    in.keyBlend = sharedUi.keyBlend;
    in.caseArea = caseArea;
    for (int c = 0; c < 3; ++c)
        in.tint[c] = tint[c];
    for (int i = 0; i < track::count; ++i)
        in.hover[i] = hoverTracks[i].value;
    in.muteLo = muteLow.amount;
    in.muteHi = muteHigh.amount;
    in.lo = rangeZone.loPos;
    in.hi = rangeZone.hiPos;
    in.toneSlab = toneSlab.getBounds();
    in.knobs[0] = heatKnob.getBounds();
    in.knobs[1] = densityKnob.getBounds();
    in.knobs[2] = mixKnob.getBounds();
    in.keySwitch = keySwitch.getBounds();
    in.keys = keys.getBounds();
    in.beadY = toneSlab.beadY;
    in.rowsMoved = toneSlab.rowsMoved;
    in.pickTime = toneSlab.pickTime;
    in.clock = ui::nowSeconds();
    in.rootNote = keys.rootNote;
    in.keyMask = (std::uint16_t) keys.mask;
    for (int i = 0; i < 12; ++i)
    {
        in.keyGlow[i] = keys.keyGlow[i];
        in.keyAppear[i] = keyMode.keyAnim (i, now);
        in.keyRank[i] = keyMode.rank (i);
    }
    in.accent = sharedUi.accent;

    // Built before the lock is taken, so the spin lock is held only for the copy.
    const auto frame = buildSceneFrame (in, paneArea);
    const juce::SpinLock::ScopedLockType hold (sceneLock);
    sharedScene = frame;
}

lumeth::SceneFrame LumethEditor::latestScene() const
{
    const juce::SpinLock::ScopedLockType hold (sceneLock);
    return sharedScene;
}

void LumethEditor::layoutKeys()
{
    int rank[KeyModeAnimation::keyCount];
    // Ranks depend on where the key switch and keyboard lie, so both need their bounds first.
    // keyMode turns the ranks into delays.
    rankKeys (keySwitch.getBounds(), keys.getBounds(), rank);
    keyMode.setRanks (rank);
}
