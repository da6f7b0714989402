#version 150
// One halving step of the bloom chain: the centre and four diagonal taps.
uniform sampler2D S;   // the level to halve
uniform vec2 H;        // half a source texel
in vec2 v;
out vec4 O;

void main()
{
    O = (4.0 * texture (S, v)
         + texture (S, v - H) + texture (S, v + H)
         + texture (S, v + vec2 (H.x, -H.y)) + texture (S, v - vec2 (H.x, -H.y))) / 8.0;
}
