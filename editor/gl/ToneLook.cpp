#include "ToneLook.h"

namespace lumeth::gl
{

ToneLook toneLook (float toneValue) noexcept
{
    static constexpr ToneLook looks[] {
        { 0, 0.80f, 0.95f },   // haze
        { 2, 0.45f, 0.80f },   // prism
        { 3, 0.66f, 0.85f },   // pool
    };
    // Compare before converting: a huge or NaN value must not reach the cast.
    const int index = toneValue >= 2.0f ? 2 : (toneValue >= 1.0f ? 1 : 0);
    return looks[index];
}

} // namespace lumeth::gl
