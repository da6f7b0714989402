#version 150
// One doubling step of the bloom chain: a tent of eight taps around the
// smaller level, plus the down level of the same size.
uniform sampler2D S;   // the smaller level
uniform sampler2D A;   // the same-size down level
uniform vec2 H;        // half a texel of S
in vec2 v;
out vec4 O;

void main()
{
    vec4 sum = texture (S, v + vec2 (-2.0 * H.x, 0.0))
             + 2.0 * texture (S, v + vec2 (-H.x, H.y))
             + texture (S, v + vec2 (0.0, 2.0 * H.y))
             + 2.0 * texture (S, v + H)
             + texture (S, v + vec2 (2.0 * H.x, 0.0))
             + 2.0 * texture (S, v + vec2 (H.x, -H.y))
             + texture (S, v + vec2 (0.0, -2.0 * H.y))
             + 2.0 * texture (S, v - H);
    O = sum / 12.0 + texture (A, v);
}
