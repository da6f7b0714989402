#pragma once

namespace lumeth::gl
{

// The longest step one frame moves the animation by.
constexpr float longestFrameStep = 0.05f;

// The picture's time: seconds since its context started, and the frame step
// held to 0..0.05 s so a stalled frame does not jump the animation.
class PictureClock
{
public:
    struct Step
    {
        float dt = 0.0f;        // seconds since the previous frame, 0..0.05
        float T = 0.0f;         // seconds since the context started
        float elapsed = 0.0f;   // seconds since the previous frame, not held
    };

    void restart (double nowSeconds) noexcept;
    Step advance (double nowSeconds) noexcept;

private:
    double start = 0.0;
    double last = 0.0;
};

// Weight of the new picture over the clear colour, this long after the fade
// began: an ease-in-out over 0.45 s.
float fadeInWeight (float secondsSinceFadeStart) noexcept;

} // namespace lumeth::gl
