#pragma once

namespace lumeth::ui
{

// Cubic Bezier ease with control points (0.5, 0) and (0.2, 1), solved by
// bisection: the tone bead and the switch thumb.
float easeBezier (float x);

// The knob reset, the key-mode blend and the key flights.
float easeInOutCubic (float x);

// x^2 (3 - 2x) of x held to 0..1.
float smoothstep01 (float x);

// One first-order easing step: v moves toward target with time constant tau.
float easeToward (float v, float target, float dt, float tau);

} // namespace lumeth::ui
