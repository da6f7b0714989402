// What the scene and the composite share, compiled into both after their
// "#version" line and the shared defines (no "#version" of its own): the
// uniforms every frame sets on both (setCommonUniforms), and the helpers.

uniform vec2 R;          // size of the target drawn into, in pixels
uniform float T;         // seconds since the context started
uniform float HEAT;      // heat times mix
uniform float DENS;      // density
uniform float TONE;      // 0 haze, 2 prism, 3 pool
uniform float LVL;       // mean level of all rays

// A hash of a 2D point, 0..1.
float h21 (vec2 p)
{
    p = fract (p * vec2 (123.34, 456.21));
    p += dot (p, p + 45.32);
    return fract (p.x * p.y);
}

// Value noise, -1..1, smooth between the integer lattice points.
float vn (vec2 p)
{
    vec2 i = floor (p);
    vec2 f = fract (p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    float a = h21 (i);
    float b = h21 (i + vec2 (1.0, 0.0));
    float c = h21 (i + vec2 (0.0, 1.0));
    float d = h21 (i + vec2 (1.0, 1.0));
    return mix (mix (a, b, u.x), mix (c, d, u.x), u.y) * 2.0 - 1.0;
}

// Four octaves of value noise.
float fbm (vec2 p)
{
    float sum = 0.0;
    float amp = 0.5;
    for (int o = 0; o < 4; ++o)
    {
        sum += amp * vn (p);
        p = 2.03 * p + vec2 (1.7, 9.2);
        amp *= 0.5;
    }
    return sum;
}

// The horizon's height above the case's bottom, in case heights, at x across it.
float hy (float x) { return HORIZON_RISE - HORIZON_BEND * (x - 0.5) * (x - 0.5); }
