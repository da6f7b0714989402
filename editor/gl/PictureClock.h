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
    // The shaders' time wraps after this many seconds: below 1024 s a float
    // still steps in 61 microseconds, however long the picture has run.
    static constexpr double shaderPeriod = 960.0;

    struct Step
    {
        float dt = 0.0f;            // seconds since the previous frame, 0..0.05
        float sincePrevious = 0.0f; // seconds since the previous frame, not held
        float T = 0.0f;             // the shaders' time: elapsed wrapped to 0..shaderPeriod
        double elapsed = 0.0;       // seconds since the context started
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
