#include "KeyGeometry.h"

namespace lumeth::ui
{

namespace
{
    constexpr float whiteGap = 2.66f;
    constexpr float blackWidth = 17.48f;
    constexpr float blackHeightShare = 0.56f;

    // White slot of each pitch class; a black key sits on the gap before its slot.
    constexpr int slotOf[numKeys] { 0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6 };
}

bool isBlackKey (int pitchClass) noexcept
{
    switch (pitchClass)
    {
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}

juce::Rectangle<float> keyRect (int pitchClass, float w, float h) noexcept
{
    if (pitchClass < 0 || pitchClass >= numKeys)
        return {};

    const float pitch = (w + whiteGap) / 7.0f;
    const float slotX = (float) slotOf[pitchClass] * pitch;

    if (isBlackKey (pitchClass))
        return { slotX - whiteGap * 0.5f - blackWidth * 0.5f, 0.0f, blackWidth, blackHeightShare * h };

    return { slotX, 0.0f, pitch - whiteGap, h };
}

} // namespace lumeth::ui
