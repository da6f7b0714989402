/*
 * Turns a drag on the window's edge into a proposed window width and passes it to a callback,
 * without resizing anything itself. Mouse-down stores the window's size and the mouse's screen
 * position, and each drag step works from those stored values, so it depends on mouse-down having
 * run first. Mouse-up only calls the end callback. The corner kind alone paints something, a small
 * patch of dots.
 */
#include "EdgeGrip.h"

#include "Palette.h"
#include "ToneFill.h"

namespace lumeth::ui
{

namespace
{
    juce::MouseCursor::StandardCursorType cursorFor (int kind)
    {
        if (kind == EdgeGrip::right)
            return juce::MouseCursor::LeftRightResizeCursor;
        if (kind == EdgeGrip::bottom)
            return juce::MouseCursor::UpDownResizeCursor;
        return juce::MouseCursor::BottomRightCornerResizeCursor;
    }

    // The mouse on the screen, taken from the event's exact position: the grip
    // moves and rescales while the window follows the drag, so only screen
    // positions compare from one step to the next.
    juce::Point<int> screenPosition (const juce::MouseEvent& e)
    {
        return e.eventComponent->localPointToGlobal (e.position).roundToInt();
    }
}

EdgeGrip::EdgeGrip (juce::Component& windowComponent, int gripKind)
    : editor (&windowComponent), kind (gripKind)
{
    setMouseCursor (cursorFor (kind));
}

void EdgeGrip::mouseEnter (const juce::MouseEvent&) { repaint(); }
void EdgeGrip::mouseExit (const juce::MouseEvent&) { repaint(); }

void EdgeGrip::mouseDown (const juce::MouseEvent& e)
{
    // These start values stay fixed during the drag, so each step measures the full travel and
    // rounding errors do not add up.
    startWidth = editor->getWidth();
    startHeight = editor->getHeight();
    startScreenPos = screenPosition (e);
}

void EdgeGrip::mouseDrag (const juce::MouseEvent& e)
{
    if (startHeight <= 0)
        return;

    const auto p = screenPosition (e);
    const int widthFromX = startWidth + (p.x - startScreenPos.x);
    // Vertical travel becomes a width through the start shape: from 760 by 512, 64 down gives 576
    // * 760 / 512 = 855. The result is not clamped.
    const float widthFromY = (float) (startHeight + (p.y - startScreenPos.y))
                           * ((float) startWidth / (float) startHeight);

    // The corner follows the larger result: 40 right and 64 down gives max (800, 855) = 855.
    const float width = kind == right ? (float) widthFromX
                      : kind == bottom ? widthFromY
                      : juce::jmax ((float) widthFromX, widthFromY);
    if (onDrag)
        onDrag (width);
}

void EdgeGrip::mouseUp (const juce::MouseEvent&)
{
    if (onDragEnd)
        onDragEnd();
}

void EdgeGrip::paint (juce::Graphics& g)
{
    if (kind != corner)
        return;

    g.setColour (isMouseOverOrDragging() ? withAlphaAmount (ink, 0.9f) : withAlphaAmount (inkMid, 0.5f));

    constexpr float dot = 1.976f, inset = 5.7f, pitch = 3.8f;
    const float w = (float) getWidth(), h = (float) getHeight();
    // Row r puts r + 1 dots on a diagonal, so six dots fill a triangle in the corner.
    for (int row = 0; row < 3; ++row)
        for (int j = 0; j <= row; ++j)
        {
            const juce::Point<float> c (w - inset - pitch * (float) j, h - inset - pitch * (float) (row - j));
            g.fillEllipse (c.x - dot * 0.5f, c.y - dot * 0.5f, dot, dot);
        }
}

juce::String EdgeGrip::hint (juce::Point<float>) const
{
    return "drag to resize the window (it keeps its shape)";
}

} // namespace lumeth::ui
