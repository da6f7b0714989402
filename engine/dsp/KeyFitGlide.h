#pragma once

namespace lumeth::dsp
{

// How a fitted peak's pitch correction (in cents) travels toward its goal,
// one call per frame. Haze and prism use a one-pole glide with the frame's
// glide coefficient; pool uses a damped spring (3.125 Hz, damping ratio 0.42)
// stepped with the semi-implicit Euler rule: the velocity is updated first,
// then the position moves with the new velocity.
//
// That rule is only stable while omega² h² + 2 (2 zeta omega) h < 4 for a step
// h: about 68 ms. The low-band engine's frame (2048 samples) is longer than
// that below about 30 kHz, where one step per frame would make the position
// grow without bound. A frame longer than maxSpringStep is therefore split
// into equal sub-steps of the same law; at the usual rates a frame is a
// single step.
class GlideLaw
{
public:
    static constexpr float springStiffness = 385.53143f;  // (2 pi 3.125 Hz)², per s²
    static constexpr float springDamping = 16.49336f;     // 2 * 0.42 * 2 pi 3.125 Hz, per s
    static constexpr float maxSpringStep = 0.065f;        // s; inside the stable bound
    static constexpr int maxSubSteps = 256;               // beyond this the spring is at rest anyway

    // spring: the tone's glide is the spring (pool), else the one-pole with
    // `coefficient` (1 - exp(-dt / tau)). dt: frame duration in seconds.
    GlideLaw (bool spring, float dt, float coefficient) noexcept;

    // One frame's step of position x and velocity v toward goal. A position
    // or velocity that is not a finite number restarts from rest at 0.
    void step (float& x, float& v, float goal) const noexcept;

    int subSteps() const noexcept { return steps; }

private:
    bool spring;
    bool settle = false;    // the frame is so long that the spring ends at rest on its goal
    int steps = 1;
    float h = 0.0f;         // seconds per (sub-)step
    float coefficient = 0.0f;
};

} // namespace lumeth::dsp
