#version 150
// The full-screen quad shared by every program: a corner in clip space in,
// its 0..1 texture coordinate out.
in vec2 a;
out vec2 v;

void main()
{
    v = a * 0.5 + 0.5;
    gl_Position = vec4 (a, 0.0, 1.0);
}
