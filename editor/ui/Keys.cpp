/*
 * Hit-tests a one-octave keyboard, reports clicks through onNote and paints the root's name.
 * showKey only stores the key in force; the following tick eases keyGlow toward it, works out
 * labelAlpha and asks for the repaint. The mouse handlers and hint all find their key through
 * keyAt. A click leaves mask and rootNote as they are: they describe what showKey last set.
 */
#include "Keys.h"

#include "Easing.h"
#include "Palette.h"
#include "Parameters.h"
#include "UiFont.h"

#include <cmath>

namespace lumeth::ui
{

namespace
{
    constexpr int blackKeys[] { 1, 3, 6, 8, 10 };
    constexpr int whiteKeys[] { 0, 2, 4, 5, 7, 9, 11 };

    // Right and bottom edges count as outside, so a point on an edge shared by two neighbouring
    // rectangles hits just one of them.
    bool holds (juce::Rectangle<float> r, juce::Point<float> p)
    {
        return p.x >= r.getX() && p.x < r.getRight() && p.y >= r.getY() && p.y < r.getBottom();
    }

    const juce::String& noteName (int pitchClass) { return rootNames().getReference (pitchClass); }
}

Keys::Keys() = default;

juce::Rectangle<float> Keys::restRect (int pitchClass) const
{
    return keyRect (pitchClass, (float) getWidth(), (float) getHeight());
}

int Keys::keyAt (juce::Point<float> p) const
{
    for (int k : blackKeys)
        if (holds (restRect (k), p))
            return k;
    for (int k : whiteKeys)
        if (holds (restRect (k), p))
            return k;
    return -1;
}

juce::String Keys::hint (juce::Point<float> local) const
{
    const int k = active ? keyAt (local) : -1;
    if (k < 0)
        return {};

    const juce::String& n = noteName (k);
    if (! customEdit)
        return "make " + n + " the root: set it to your track's key so everything lands in tune";
    // Bit k stands for pitch class k: with mask 0x91 (0, 4 and 7), k = 4 gives 1 and k = 5 gives
    // 0.
    if (((mask >> k) & 1) != 0)
        return "take " + n + " out of your scale";
    return "put " + n + " into your scale";
}

void Keys::mouseMove (const juce::MouseEvent& e)
{
    hovered = active ? keyAt (e.position) : -1;
    setMouseCursor (hovered < 0 ? juce::MouseCursor::NormalCursor : juce::MouseCursor::PointingHandCursor);
}

void Keys::mouseExit (const juce::MouseEvent&)
{
    hovered = -1;
}

void Keys::mouseDown (const juce::MouseEvent& e)
{
    pressed = active ? keyAt (e.position) : -1;
}

void Keys::mouseUp (const juce::MouseEvent& e)
{
    const int k = keyAt (e.position);
    // Press and release must meet on one key: down on 4 and up on 5 reports nothing. The k >= 0
    // test is needed because a miss at both ends also compares equal, -1 to -1.
    if (active && k >= 0 && k == pressed && onNote)
        onNote (k);
    pressed = -1;
}

void Keys::paint (juce::Graphics& g)
{
    for (int k = 0; k < numKeys; ++k)
    {
        // tick ignores changes up to 0.001, so a former root can keep that much opacity; this
        // threshold hides it.
        if (labelAlpha[k] < 0.002f)
            continue;

        const bool black = isBlackKey (k);
        const auto r = restRect (k);
        const float lift = black ? 3.8f : 6.08f;

        g.setColour (white.withAlpha (labelAlpha[k]));
        g.setFont (uiFont (UiFace::label, black ? 10.64f : 13.68f));
        g.drawText (noteName (k), r.withHeight (juce::jmax (r.getHeight() - lift, 0.0f)),
                    juce::Justification::centredBottom, false);
    }
}

void Keys::showKey (dsp::KeyMask keyMask, int root, bool editsCustom)
{
    mask = keyMask;
    rootNote = root;
    customEdit = editsCustom;
}

void Keys::tick (float dt, const float (&appear)[numKeys])
{
    constexpr float glowTau = 0.07f;
    bool labelsChanged = false;
    for (int i = 0; i < numKeys; ++i)
    {
        float label = 0.0f;
        // In custom mode the root is treated like any other note and shows no name; a rootNote of
        // -1 matches no key.
        if (i == rootNote && ! customEdit)
        {
            keyGlow[i] = easeToward (keyGlow[i], 5.0f, dt, glowTau);
            // The name follows appear directly, without dt: 0.75 feeds in 0, 0.875 feeds in 0.5
            // and 1 feeds in 1.
            label = smoothstep01 ((appear[i] - 0.75f) * 4.0f);
        }
        else
        {
            const bool inKey = ((mask >> i) & 1) != 0;
            keyGlow[i] = easeToward (keyGlow[i], inKey ? 2.0f : 0.06f, dt, glowTau);
        }
        if (std::abs (label - labelAlpha[i]) > 0.001f)
        {
            labelAlpha[i] = label;
            labelsChanged = true;
        }
    }
    // keyGlow is not painted here, so a change of glow alone asks for no repaint.
    if (labelsChanged)
        repaint();
}

} // namespace lumeth::ui
