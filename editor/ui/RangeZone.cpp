/*
 * Turns mouse input into moves of the two seams that bound a frequency range. A drag opens in
 * mouseDown, moves in mouseDrag and closes in endGestures, with dragged naming the open seam in
 * between; a wheel step goes through setSeam, which runs a whole gesture at once. The targets are
 * the range in force and the limits are worked out from them. The shown positions trail behind
 * through tick, except that a drag writes both.
 */
#include "RangeZone.h"

#include "Clock.h"
#include "Easing.h"
#include "FormatHz.h"
#include "FreqAxis.h"

#include <cmath>

namespace lumeth::ui
{

namespace
{
    float held01 (float v) { return juce::jlimit (0.0f, 1.0f, v); }
}

RangeZone::RangeZone() = default;

int RangeZone::seamAt (float x) const
{
    const float width = (float) getWidth();
    if (! active || width <= 0.0f)
        return -1;
    const float xn = axisPos (x, width);
    const int seam = std::abs (xn - hiPos) <= std::abs (xn - loPos) ? 1 : 0;   // a tie goes high
    const float pos = seam == 1 ? hiPos : loPos;
    // The distance is turned back from axis to component units, so a seam's reach is the same at
    // any width.
    return std::abs (xn - pos) * axisSpan * width < seamGrab ? seam : -1;
}

// Takes position as given: the caller must already have held it to 0..1 and kept minGap. No drag
// may be open, or the two gestures would nest.
void RangeZone::setSeam (int seam, float position)
{
    if (onDragStart)
        onDragStart (seam);
    (seam == 0 ? loTarget : hiTarget) = position;
    if (onDrag)
        onDrag (seam, position);
    if (onDragEnd)
        onDragEnd (seam);
}

void RangeZone::endGestures()
{
    if (dragged < 0)
        return;
    const int seam = dragged;
    // Cleared before the callback, so a further call, even one made from inside onDragEnd, finds
    // nothing open and the end is reported once.
    dragged = -1;
    if (onDragEnd)
        onDragEnd (seam);
}

void RangeZone::mouseMove (const juce::MouseEvent& e)
{
    hovered = seamAt (e.position.x);
    setMouseCursor (hovered < 0 ? juce::MouseCursor::NormalCursor : juce::MouseCursor::LeftRightResizeCursor);
    mouseX = e.position.x;
}

void RangeZone::mouseExit (const juce::MouseEvent&)
{
    if (dragged < 0)
        hovered = -1;
}

void RangeZone::mouseDown (const juce::MouseEvent& e)
{
    // A second button pressed during a drag must not open another gesture.
    if (dragged >= 0)
        return;
    const int seam = seamAt (e.position.x);
    if (seam < 0)
        return;
    dragged = seam;
    if (onDragStart)
        onDragStart (seam);
}

void RangeZone::mouseDrag (const juce::MouseEvent& e)
{
    mouseX = e.position.x;
    if (dragged < 0)
        return;
    const float c = axisPos (e.position.x, (float) getWidth());
    // The gap rule first, then the axis ends: those hold even when the other
    // seam sits closer than minGap to the end.
    float pos = 0.0f;
    // Target and shown seam move together, so the seam stays under the mouse while tick stands
    // still. With loTarget 0.4 and the mouse at 0.45, the high seam stops at 0.52.
    if (dragged == 1)
        hiTarget = hiPos = pos = held01 (juce::jmax (loTarget + minGap, c));
    else
        loTarget = loPos = pos = held01 (juce::jmin (hiTarget - minGap, c));
    if (onDrag)
        onDrag (dragged, pos);
}

void RangeZone::mouseUp (const juce::MouseEvent&)
{
    endGestures();
}

void RangeZone::mouseDoubleClick (const juce::MouseEvent&)
{
    if (active && dragged < 0 && onReset)
        onReset();
}

void RangeZone::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A wheel step is a gesture of its own: none inside an open drag.
    if (! active || dragged >= 0)
        return;
    const float dy = wheel.deltaY;
    // Zero has to leave here: copysign would still turn it into a smallest step.
    if (dy == 0.0f || ! std::isfinite (dy))
        return;
    // deltaY 0.25 gives 1/60 of the axis; 0.01 is raised to 0.3/60 = 0.005 and 2 is cut to 3/60 =
    // 0.05.
    const float step = std::copysign (juce::jlimit (0.3f, 3.0f, 4.0f * std::abs (dy)), dy) / 60.0f;
    wheelStep (axisPos (e.position.x, (float) getWidth()), step);
    lastWheel = nowSeconds();
}

void RangeZone::wheelStep (float xn, float step)
{
    const float lo = loTarget, hi = hiTarget;
    if (xn < lo)
        setSeam (0, held01 (juce::jmin (hi - minGap, lo + step)));   // up grows the low pane
    else if (xn > hi)
        setSeam (1, held01 (juce::jmax (lo + minGap, hi - step)));   // up grows the high pane
    else
    {
        // Both ends are worked out before either moves, so the step is taken whole or not at all:
        // 0.40 and 0.55 with step -0.02 would leave 0.42 and 0.53, a gap of 0.11, and nothing
        // changes.
        const float newLo = held01 (lo - step), newHi = held01 (hi + step);   // up widens the range
        if (newHi - newLo >= minGap)
        {
            setSeam (0, newLo);
            setSeam (1, newHi);
        }
    }
}

juce::String RangeZone::hint (juce::Point<float> local) const
{
    if (! active)
        return "switch the key on to choose which part of the spectrum gets tuned";

    const juce::String range = "range: " + formatHz (freqAt (loTarget)) + " to " + formatHz (freqAt (hiTarget));
    // For a second after a wheel step the numbers stand alone, as they do during a drag.
    if (dragged >= 0 || nowSeconds() - lastWheel < 1.0)
        return range;
    if (hovered >= 0)
        return range + ": drag the seam to set where tuning starts or stops";

    const float xn = axisPos (local.x, (float) getWidth());
    const char* area = xn < loPos ? "the low pane" : (xn > hiPos ? "the high pane" : "the tuned range");
    return juce::String ("scroll to grow or shrink ") + area + "; keep air and sub out of the range; double-click resets";
}

// Without snap the shown seams catch up through tick. During a drag the next mouseDrag overwrites
// the dragged seam's target again.
void RangeZone::showRange (float loHz, float hiHz, bool snap)
{
    loTarget = logPos (loHz);
    hiTarget = logPos (hiHz);
    if (snap)
    {
        loPos = loTarget;
        hiPos = hiTarget;
    }
}

void RangeZone::tick (float dt)
{
    constexpr float seamTau = 0.07f;
    if (dragged >= 0)
        return;
    loPos = easeToward (loPos, loTarget, dt, seamTau);
    hiPos = easeToward (hiPos, hiTarget, dt, seamTau);
}

} // namespace lumeth::ui
