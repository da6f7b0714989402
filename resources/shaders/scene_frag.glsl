#version 150
// The light show inside the case: RAYS rays standing on a curved horizon, a
// floor that reflects them, and a trail of the previous frame.
uniform int N;           // number of rays
uniform float NC;        // ray spacing control
uniform float E[RAYS];   // ray heights
uniform float EL[RAYS];  // ray levels, for lighting
uniform float SW[RAYS];  // sway at the base
uniform float SWM[RAYS]; // sway at the middle
uniform float SWL[RAYS]; // sway at the top
uniform float DECAY;     // feedback decay
uniform float KICK;      // low-end onset
uniform sampler2D PREV;  // the previous scene
out vec4 O;

float DN;                // density the noise field follows
int J2;                  // rays summed on each side for the narrow tones
int J3;                  // and for the caustic

float field (vec2 p, float t)
{
    float c = 3.0 * DN;
    float rs = 0.35 + 2.4 * DN * sqrt (DN);
    float sum = 0.0;
    float w2 = 0.0;
    for (int l = 0; l < 4; ++l)
    {
        float fl = float (l);
        float w = exp (-(fl - c) * (fl - c) / 0.9);
        float cnt = 4.0 * pow (2.65, fl);
        float rate = 0.22 * pow (2.4, fl) * rs;
        sum += w * vn (vec2 (p.x * cnt + 7.1 * fl, p.y * cnt + 1.6 * t * rate + 13.0 * fl));
        w2 += w * w;
    }
    return sum / sqrt (w2);
}

float guardf (float x) { return smoothstep (0.13, 0.27, x); }
// The foot of ray i across the case, and the ray nearest to an x: the rays
// stand evenly over the frequency axis.
float rayX (int i) { return AXIS_MARGIN + AXIS_SPAN * (float (i) + 0.5) / float (N); }
int nearest (float x) { return int (floor ((x - AXIS_MARGIN) / AXIS_SPAN * float (N))); }

// The rays that can reach x: reach rays on either side of the nearest one,
// held to 0..N-1, as (first, last).
ivec2 raysNear (float x, int reach)
{
    int n = nearest (x);
    return ivec2 (max (n - reach, 0), min (n + reach, N - 1));
}

float swAt (int i, float h)
{
    return mix (mix (SW[i], SWM[i], smoothstep (0.0, 0.45, h)), SWL[i], smoothstep (0.35, 1.1, h));
}

float vertOf (float y, float blur, float k, float hgt)
{
    return smoothstep (-0.002 - 0.04 * blur, 0.004 + 0.03 * blur, y) * exp (-k * hgt);
}

// The four kinds of ray: the haze's, the pool's caustic and liquid ones, the
// prism's. Each has its length and the decay of its light up its length.
const int HAZE_RAY = 0;
const int CAUSTIC_RAY = 1;
const int PRISM_RAY = 2;
const int LIQUID_RAY = 3;

// One ray as a fragment sees it.
struct Ray
{
    int i;          // its index
    float e;        // its height
    float x0;       // its foot across the case
    float y;        // the fragment's height above the foot
    float hgt;      // that height in the ray's own lengths
    float vert;     // the ray's light there: faded in at the foot, decaying up it
};

// Ray i of a kind, seen from p: its length is len.x + len.y e and its light
// decays by k per length; the caustic's and the prism's light also grows with
// the ray's height e. blur softens the foot. False for a dark ray or a p
// below its foot.
bool rayFrom (int kind, int i, vec2 p, float blur, out Ray r)
{
    vec2 len = kind == HAZE_RAY ? vec2 (0.05, 0.44) : kind == CAUSTIC_RAY ? vec2 (0.07, 0.5)
             : kind == PRISM_RAY ? vec2 (0.06, 0.5) : vec2 (0.04, 0.34);
    float k = kind == HAZE_RAY ? 1.85 : kind == CAUSTIC_RAY ? 1.55 : kind == PRISM_RAY ? 1.6 : 2.0;
    r.i = i;
    r.e = E[i];
    r.x0 = rayX (i);
    r.y = p.y - hy (r.x0);
    if (r.e < 0.003 || r.y < -0.02)
        return false;
    r.hgt = max (r.y, 0.0) / (len.x + len.y * r.e);
    r.vert = vertOf (r.y, blur, k, r.hgt);
    if (kind == CAUSTIC_RAY || kind == PRISM_RAY)
        r.vert *= r.e;
    return true;
}

// What one ray adds at p: light for the haze, the prism and the liquid; for
// the caustic its halo, its core a, and a squared, summed for the crossings.
vec3 hazeRay (Ray r, vec2 p, float blur)
{
    float lean = fbm (vec2 (4.0 * r.x0 + 0.7 * float (r.i), 1.4 * r.y - 0.22 * T)) * HEAT * 1.1 / NC * r.hgt;
    float dx = p.x - (r.x0 + swAt (r.i, r.hgt) * HEAT * 1.4 / NC * guardf (r.x0) + lean);
    float w = (0.4 / NC) * (1.0 + 3.0 * blur);
    float q = dx * dx / (w * w);
    float halo = exp (-1.2 * q);
    float core = exp (-55.0 * q) * (0.4 + 0.6 * r.e);
    vec3 col = mix (vec3 (0.12, 1.0, 0.48), vec3 (0.95, 0.28, 0.82), smoothstep (0.08, 0.95, r.hgt));
    col = mix (col, vec3 (1.0, 0.97, 0.92), 0.6 * core);
    return col * (0.6 * halo + 1.7 * core) * r.vert * r.e;
}

vec3 causticRay (Ray r, vec2 p, float blur)
{
    float bend = fbm (vec2 (2.0 * r.x0 + 0.37 * float (r.i), 1.3 * r.y - 0.28 * T))
               * (0.8 + 1.1 * HEAT) / NC * min (1.3 * r.hgt, 1.6);
    float dx = p.x - (r.x0 + swAt (r.i, r.hgt) * HEAT * 0.55 / NC * guardf (r.x0) + bend);
    float w = (0.10 / NC) * (1.0 + 5.0 * blur);
    float q = dx * dx / (w * w);
    float a = exp (-q) * r.vert;
    return vec3 (exp (-q / 30.0) * r.vert, a, a * a);
}

vec3 prismRay (Ray r, vec2 p, float blur)
{
    float centre = r.x0 + SW[r.i] * HEAT / NC * guardf (r.x0);
    float spread = (0.0015 + 0.011 * HEAT) * r.hgt * (0.6 + 1.6 * abs (r.x0 - 0.5));
    float w = (0.14 / NC) * (1.0 + 4.0 * blur);
    vec3 light;
    for (int c = 0; c < 3; ++c)
    {
        float dx = p.x - (centre + float (c - 1) * spread);
        float q = dx * dx / (w * w);
        light[c] = (exp (-q) + 0.22 * exp (-q / 12.0)) * r.vert;
    }
    return light;
}

vec3 liquidRay (Ray r, vec2 p, float blur)
{
    float wob = sin (42.0 * r.y - 2.3 * T + 1.7 * float (r.i)) * 0.0035 * (0.3 + HEAT) * r.hgt;
    float dx = p.x - (r.x0 + swAt (r.i, r.hgt) * HEAT * 1.1 / NC * guardf (r.x0) + wob);
    float w = (0.22 / NC) * (1.0 + 4.0 * blur);
    float q = dx * dx / (w * w);
    return mix (vec3 (0.15, 0.75, 0.85), vec3 (0.85, 1.0, 1.0), exp (-8.0 * q)) * exp (-q) * r.vert * r.e;
}

// The sum over the lit rays of a kind that can reach p.
vec3 raysAt (int kind, vec2 p, float blur)
{
    vec3 sum = vec3 (0.0);
    ivec2 span = raysNear (p.x, kind == CAUSTIC_RAY ? J3 : J2);
    for (int i = span.x; i <= span.y; ++i)
    {
        Ray r;
        if (! rayFrom (kind, i, p, blur, r))
            continue;
        if (kind == HAZE_RAY)
            sum += hazeRay (r, p, blur);
        else if (kind == CAUSTIC_RAY)
            sum += causticRay (r, p, blur);
        else if (kind == PRISM_RAY)
            sum += prismRay (r, p, blur);
        else
            sum += liquidRay (r, p, blur);
    }
    return sum;
}

vec3 hazeAt (vec2 p, float blur) { return raysAt (HAZE_RAY, p, blur); }

vec3 causticAt (vec2 p, float blur)
{
    vec3 s = raysAt (CAUSTIC_RAY, p, blur);     // halo, sum, sum of squares
    return vec3 (0.12, 0.55, 0.7) * 0.22 * s.x + vec3 (0.62, 0.92, 1.0) * 1.15 * s.y
         + vec3 (7.0 * max (0.0, s.y * s.y - s.z));
}

vec3 prismAt (vec2 p, float blur)
{
    vec3 light = raysAt (PRISM_RAY, p, blur);
    return 0.7 * light + vec3 (2.4 * min (light.r, min (light.g, light.b)));
}

vec3 liquidAt (vec2 p, float blur) { return raysAt (LIQUID_RAY, p, blur) * 0.5; }

vec3 poolAt (vec2 p, float blur)
{
    return causticAt (p, blur) * vec3 (0.55, 0.9, 0.95) * mix (0.45, 1.0, DENS)
         + liquidAt (p, blur) * mix (1.25, 0.55, DENS);
}

int toneCode() { return int (TONE + 0.5); }

vec3 modeAt (vec2 p, float blur)
{
    int tone = toneCode();
    if (tone == 0)
        return hazeAt (p, blur);
    if (tone == 2)
        return prismAt (p, blur);
    return poolAt (p, blur);
}

float lightAt (float x)
{
    float f = (x - AXIS_MARGIN) / AXIS_SPAN * float (N) - 0.5;
    float i0 = floor (f);
    int a = clamp (int (i0), 0, N - 1);
    int b = clamp (int (i0) + 1, 0, N - 1);
    return mix (EL[a], EL[b], f - i0);
}

vec3 skyExtras (vec2 uv, vec3 c)
{
    int tone = toneCode();
    float lum = dot (c, vec3 (0.3, 0.5, 0.2));
    vec3 add = vec3 (0.0);

    if (tone == 0)
    {
        vec2 q = uv * vec2 (70.0, 47.0) - vec2 (0.0, 0.35 * T);
        vec2 cell = floor (q);
        if (h21 (cell) >= 0.55)
        {
            vec2 dot0 = 0.5 + 0.7 * (vec2 (h21 (cell + 3.1), h21 (cell + 7.7)) - 0.5);
            vec2 r = fract (q) - dot0;
            add += vec3 (1.0, 0.98, 0.95) * exp (-900.0 * dot (r, r)) * 1.6 * lum;
        }
        return add;
    }

    if (tone != 2)
        return add;

    for (int k = 0; k < 3; ++k)
    {
        float fk = float (k);
        float angle = 1.02 + 0.1 * fk;
        vec2 dir = vec2 (cos (angle), sin (angle));
        vec2 rel = uv - vec2 (0.22 + 0.3 * fk + 0.025 * sin (0.06 * T + 2.0 * fk), 0.66 + 0.05 * fk);
        float along = dot (rel, dir);
        float dist = dot (rel, vec2 (-dir.y, dir.x));
        float mask = smoothstep (0.45, 0.0, abs (along)) * (0.45 + 0.55 * vn (vec2 (5.0 * along, 4.0 * fk + 0.15 * T)));
        vec3 s = vec3 (0.0016, 0.0, -0.0016);
        vec3 across = (vec3 (dist) - s) * 1.5 * R.y;
        add += exp (-0.6 * across * across) * mask * (0.08 + 0.22 * LVL);
    }

    vec2 q = uv * vec2 (110.0, 74.0);
    vec2 cell = floor (q);
    float h = h21 (cell);
    if (h >= 0.7)
    {
        vec2 r = fract (q) - 0.5;
        add += vec3 (exp (-400.0 * dot (r, r)) * pow (0.5 + 0.5 * sin (2.2 * T + 40.0 * h), 10.0) * 5.0 * lum);
    }

    for (int k = 0; k < 14; ++k)
    {
        float fk = float (k);
        float x = 0.18 + 0.64 * h21 (vec2 (fk, 1.3));
        float life = fract (T * (0.22 + 0.18 * h21 (vec2 (fk, 5.0))) + h21 (vec2 (fk, 9.0)));
        vec2 at = vec2 (x + 0.012 * sin (5.0 * life + fk), hy (x) + 0.02 + 0.42 * life);
        vec2 r = vec2 ((uv.x - at.x) * R.x / R.y, uv.y - at.y);
        add += vec3 (0.92, 0.96, 1.0) * exp (-1.6e5 * dot (r, r)) * (1.0 - life) * 2.2 * (0.4 + 0.6 * LVL);
    }
    return add;
}

// The floor: a surface of noise (and, for the pool, kick ripples) that
// reflects the rays above it.
struct Surface { float freq; float amp; float rough; float gain; };

Surface surfaceOf (int tone)
{
    if (tone == 0) return Surface (0.8, 0.006, 0.22, 0.42);
    if (tone == 2) return Surface (0.8, 0.0018, 0.015, 0.75);
    return Surface (0.32, 0.11, 0.04, 0.55);
}

float surf (vec2 P, Surface s, bool pool)
{
    float h = field (P * 0.11 * s.freq + vec2 (3.0, 0.0), 0.7 * T) * s.amp
            + field (P * 0.27 * s.freq + vec2 (9.0, 5.0), 1.1 * T) * s.amp * 0.35;
    if (pool)
    {
        for (int k = 0; k < 3; ++k)
        {
            float fk = float (k);
            float r = length (P - vec2 ((fk - 1.0) * 1.6 + 0.3 * sin (3.0 * fk), 3.4 + 0.9 * fk));
            h += sin (6.0 * r - 5.0 * T - 2.0 * fk) * exp (-0.45 * r) * KICK * 0.09;
        }
    }
    return h;
}

float net (vec2 Q, float z, float FPX)
{
    float F = field (0.16 * Q + vec2 (11.0, 2.0), 0.9 * T);
    float Fx = field (0.16 * (Q + vec2 (0.01, 0.0)) + vec2 (11.0, 2.0), 0.9 * T);
    float Fy = field (0.16 * (Q + vec2 (0.0, 0.01)) + vec2 (11.0, 2.0), 0.9 * T);
    float g = max (length (vec2 (Fx - F, Fy - F) / 0.01), 0.001);
    float dd = abs (fract (2.0 * F + 0.5) - 0.5) / 2.0;
    float wid = 0.0024 * z + 0.012;
    float w = max (wid, 1.4 * FPX);
    return smoothstep (w, 0.0, dd / g) * min (1.0, 1.5 * wid / w);
}

vec3 floorAt (vec2 uv)
{
    int tone = toneCode();
    bool pool = tone == 3;
    DN = DENS * (tone == 0 ? 0.3 : (tone == 2 ? 0.5 : 0.16));

    float d = hy (uv.x) - uv.y;
    float z = 1.0 / (5.0 * d + 0.06);
    float squash = pool ? 0.42 : 1.0;
    vec2 P = vec2 ((uv.x - 0.5) * z * 1.3, z * squash);
    float FPX = max (5.0 * z * z / R.y * squash, 1.3 * z / R.x);

    Surface s = surfaceOf (tone);
    float h0 = surf (P, s, pool);
    float hx = surf (P + vec2 (0.02, 0.0), s, pool);
    float hz = surf (P + vec2 (0.0, 0.02), s, pool);
    vec2 nr = normalize (vec3 ((h0 - hx) / 0.02, (h0 - hz) / 0.02, 1.0)).xy;

    vec2 pr = vec2 (uv.x + 0.45 * nr.x, hy (uv.x) + d + 0.5 * nr.y);
    float fresnel = 0.05 + 0.95 * pow (1.0 - clamp (2.7 * d, 0.0, 1.0), 4.0);

    vec3 refl;
    if (tone == 2)
    {
        float sh = 0.004 + 0.02 * d;
        refl = vec3 (prismAt (pr + vec2 (sh, 0.0), s.rough).r,
                     prismAt (pr, s.rough).g,
                     prismAt (pr - vec2 (sh, 0.0), s.rough).b);
    }
    else if (pool)
    {
        float blur = s.rough + 0.2 * d;
        refl = vec3 (modeAt (pr + 0.012 * nr, blur).r, modeAt (pr, blur).g, modeAt (pr - 0.012 * nr, blur).b);
    }
    else
    {
        refl = modeAt (pr, s.rough + 3.0 * s.rough * d);
    }
    vec3 c = refl * fresnel * s.gain;

    if (pool)
    {
        float n = net (P + 3.0 * nr, z, FPX);
        float lit = lightAt (uv.x) * (0.35 + 0.65 * LVL);
        c += mix (vec3 (0.25, 0.75, 0.85), vec3 (1.0), n * n) * n * lit * 1.4 * exp (-1.5 * d);
        float sl = 0.5 + 0.5 * clamp (6.0 * nr.y + 3.0 * nr.x, -1.0, 1.0);
        c += vec3 (0.012, 0.07, 0.08) * sl * sl * (1.0 - d) * (0.6 + 0.4 * LVL);
        c += vec3 (0.75, 1.0, 1.0) * pow (clamp (5.0 * nr.y + 0.3, 0.0, 1.0), 14.0) * 0.75
           * lightAt (uv.x + 0.3 * nr.x) * (0.7 + 0.6 * LVL) * exp (-2.5 * d);
    }
    return c + vec3 (0.004, 0.005, 0.007);
}

vec3 horizonColour (int tone)
{
    if (tone == 0) return vec3 (0.55, 1.0, 0.7);
    if (tone == 2) return vec3 (1.0);
    return vec3 (0.45, 0.85, 0.9);
}

void main()
{
    DN = DENS;
    J2 = int (ceil (2.0 * float (N) / NC));
    J3 = int (ceil (3.0 * float (N) / NC));

    vec2 uv = gl_FragCoord.xy / R;
    float d = hy (uv.x) - uv.y;

    vec3 c;
    if (d < 0.0)
    {
        c = modeAt (uv, 0.0);
        c += skyExtras (uv, c);
    }
    else
    {
        c = floorAt (uv);
    }

    c += horizonColour (toneCode()) * (0.8 * exp (-0.8 * abs (d) * R.y) + 0.06 * exp (-70.0 * abs (d)))
       * (0.35 + 0.65 * lightAt (uv.x) + 0.2 * LVL);

    O = vec4 (max (c, texture (PREV, uv).rgb * DECAY), 1.0);
}
