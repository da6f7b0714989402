#version 150
// The final window: the scene seen through the case, the deck around it, the
// key dots and up to MAX_PIECES pieces of glass, then tone mapping, vignette and grain.
uniform sampler2D S;     // the scene
uniform sampler2D B;     // the bloom
uniform sampler2D BL;    // down level 1: blur behind glass
uniform sampler2D BF;    // down level 4: frosted glass
uniform vec2 BFT;        // 1 / size of BF
uniform float BLOOM;
uniform float FRAME;     // grain frame
uniform float PXS;       // one design pixel
uniform vec4 CASE;       // x, y, w, h in window pixels
uniform float KEYON;     // key-mode blend, 0 off .. 1 on
uniform float ROOT;      // the root's pitch class 0..11, -1 none
uniform float KM[12];    // 1 for each pitch class in the key shown
uniform vec2 RNG;        // range edges in case width units
uniform vec3 ACCV;       // accent colour
// The glass pieces, in window pixels with y up; four values of each per array.
uniform int GN;                 // number of glass pieces
uniform vec4 GR[MAX_PIECES];    // rectangle: centre x, y, half width, half height
uniform vec4 GP[MAX_PIECES];    // profile: corner radius, bevel radius, refraction mode (0 lens, 1 ball), opacity
uniform vec4 GQ[MAX_PIECES];    // melt: brightness, partner index + 1 (0 none), blend radius, neck x
uniform vec4 GX[MAX_PIECES];    // surface: layer, frost, unused, blur mix
uniform vec4 GT[MAX_PIECES];    // tint: r, g, b, amount
uniform vec4 GE[MAX_PIECES];    // gains: edge, specular, chroma, fresnel
uniform vec4 LB[GLASS_LAYERS];  // per layer, the box its pieces and shadows touch: x0, y0, x1, y1
// The glass's look, the same for every piece.
uniform float G_BLUR;           // blur behind the glass
uniform float G_REFR;           // refraction strength
uniform float G_CHROMA;         // chromatic dispersion
uniform float G_EDGE;           // rim light
uniform float G_SPEC;           // specular highlights
uniform float G_FRES;           // fresnel reflection
uniform float G_DIST;           // surface distortion
uniform float G_SAT;            // saturation boost through the glass
uniform float G_SHADOW;         // drop shadow strength
uniform float G_SPREAD;         // drop shadow spread, in PXS
uniform float G_PRISM;          // extra dispersion and rainbow rim of the prism tone
out vec4 O;

vec2 OFF;                // heat shimmer offset of this fragment
float CAH;               // chromatic spread of this fragment

bool isPrism() { return int (TONE + 0.5) == 2; }
float luma (vec3 c) { return dot (c, vec3 (0.3, 0.55, 0.15)); }

vec3 keyDots (vec2 u)
{
    float x = (u.x - AXIS_MARGIN) / AXIS_SPAN;
    if (KEYON < 0.01 || x < 0.0 || x > 1.0)
        return vec3 (0.0);

    // m: the MIDI note at axis position x. The axis runs from 20 Hz, note
    // 69 + 12 log2 (20 / 440) = 15.486, over a factor 1000 in frequency,
    // 12 log2 (1000) = 119.59 semitones.
    float m = 15.486 + 119.59 * x;
    float n = floor (m + 0.5);
    int pc = int (mod (n, 12.0));
    float yb = (hy (u.x) - u.y) * CASE.w - 1.5 * PXS;
    if (yb < -3.0 * PXS || yb > 34.0 * PXS)
        return vec3 (0.0);

    float root = (ROOT >= 0.0 && abs (float (pc) - ROOT) < 0.5) ? 1.0 : 0.0;
    float len = (6.5 + 7.0 * root) * PXS;
    // dxp: how far the note's centre lies, in pixels, swaying a little.
    float dxp = (m - n) / 119.59 * AXIS_SPAN * CASE.z + sin (1.3 * T + 1.7 * n) * 0.4 * PXS * clamp (yb / len, 0.0, 2.0);
    float vert = smoothstep (-1.5 * PXS, 0.8 * PXS, yb) * exp (-2.4 * max (yb, 0.0) / len);
    float core = exp (-dxp * dxp / (0.45 * PXS * PXS));
    float halo = 0.28 * exp (-dxp * dxp / (5.0 * PXS * PXS));
    float inR = smoothstep (RNG.x - 0.003, RNG.x + 0.003, u.x) * (1.0 - smoothstep (RNG.y - 0.003, RNG.y + 0.003, u.x));
    float a = (0.6 * core + 1.25 * halo) * vert * (0.75 + 0.5 * root) * KM[pc] * inR * KEYON;
    return mix (ACCV, vec3 (1.0), 0.1 * core) * 1.25 * a;
}

vec3 world (vec2 p, float bm, float frost)
{
    vec2 u = (p - CASE.xy) / CASE.zw;
    vec3 c;
    if (u.x < 0.0 || u.x > 1.0 || u.y < 0.0 || u.y > 1.0)
    {
        c = vec3 (0.010, 0.011, 0.014);
        if (u.y < 0.0)
        {
            float below = -u.y * CASE.w / R.y;
            float side = smoothstep (-0.03, 0.08, min (u.x, 1.0 - u.x));
            c += texture (B, vec2 (clamp (u.x, 0.0, 1.0), 0.33)).rgb * BLOOM * 0.035 * exp (-9.0 * below) * side;
        }
    }
    else
    {
        vec2 rad = (u - vec2 (0.5, 0.45)) * vec2 (1.0, 0.6);
        vec2 oR = 1.35 * OFF + CAH * rad;
        vec2 oG = OFF;
        vec2 oB = 0.7 * OFF - CAH * rad;
        vec3 scene = vec3 (texture (S, u + oR).r, texture (S, u + oG).g, texture (S, u + oB).b);
        vec3 bloom = vec3 (texture (B, u + 0.6 * oR).r, texture (B, u + 0.6 * oG).g, texture (B, u + 0.6 * oB).b);
        c = scene + 0.16 * BLOOM * bloom;
    }

    if (bm > 0.001)
        c = mix (c, texture (BL, u + OFF).rgb + 0.16 * BLOOM * texture (B, u).rgb, bm);

    if (frost > 0.001)
    {
        vec2 t = 1.6 * BFT;
        vec3 f = (2.0 * texture (BF, u).rgb
                  + texture (BF, u + vec2 (t.x, 0.0)).rgb + texture (BF, u - vec2 (t.x, 0.0)).rgb
                  + texture (BF, u + vec2 (0.0, t.y)).rgb + texture (BF, u - vec2 (0.0, t.y)).rgb
                  + 0.7 * texture (BF, u + t).rgb + 0.7 * texture (BF, u - t).rgb) / 7.4;
        f = 1.2 * f + 0.18 * BLOOM * texture (B, u).rgb;
        f = 0.6 * mix (vec3 (luma (f)), f, 0.12);
        c = mix (c, f, frost);
    }

    return c + keyDots (u) * (1.0 - frost);
}

// ---- glass ----
float rr (vec2 p, vec2 b, float r)
{
    vec2 q = abs (p) - b + r;
    return min (max (q.x, q.y), 0.0) + length (max (q, 0.0)) - r;
}

float smin (float a, float b, float k)
{
    float h = clamp (0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
    return mix (b, a, h) - k * h * (1.0 - h);
}

bool inLayer (int i, int L) { return int (GX[i].x + 0.5) == L; }
float pieceD (int i, vec2 p) { return rr (p - GR[i].xy, GR[i].zw, GP[i].x); }

// Distance to layer L's glass, and the piece nearest to p (-1: no piece).
float layerD (int L, vec2 p, out int id)
{
    float D = 1e9;
    id = -1;
    for (int i = 0; i < GN; ++i)
    {
        if (! inLayer (i, L))
            continue;
        float d = pieceD (i, p);
        if (d < D)
        {
            D = d;
            id = i;
        }
    }
    if (id < 0)
        return D;

    for (int i = 0; i < GN; ++i)
    {
        int j = int (GQ[i].y + 0.5) - 1;
        if (! inLayer (i, L) || j < 0 || j >= GN)
            continue;
        float a = pieceD (i, p);
        float b = pieceD (j, p);
        float k = max (GQ[i].z, 0.001);
        float m = smin (a, b, k);
        if (GQ[i].w > 0.0)
            m = mix (min (a, b), m, smoothstep (1.6 * k, 0.6 * k, abs (p.x - GQ[i].w)));
        D = min (D, m);
    }
    return D;
}

float layerD (int L, vec2 p)
{
    int unused;
    return layerD (L, p, unused);
}

float bevel (float t, float z)
{
    if (t <= 0.0)
        return 0.0;
    if (t >= z)
        return z;
    return sqrt (t * (2.0 * z - t));
}

float hs (vec2 p) { return fract (sin (dot (p, vec2 (127.1, 311.7))) * 43758.5453); }
vec3 halfTo (vec3 l) { return normalize (normalize (l) + vec3 (0.0, 0.0, 1.0)); }
vec3 hue (float h) { return clamp (abs (fract (h + vec3 (0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0) - 1.0, 0.0, 1.0); }

vec3 spec7 (float t)
{
    return clamp (vec3 (1.5 - abs (4.0 * t - 3.0), 1.5 - abs (4.0 * t - 2.0), 1.5 - abs (4.0 * t - 1.0)), 0.0, 1.0);
}

vec3 glassLayer (int L, vec2 px, vec3 c, inout float gA)
{
    vec4 box = LB[L];
    if (px.x < box.x || px.y < box.y || px.x > box.z || px.y > box.w)
        return c;

    int id;
    float sd = layerD (L, px, id);
    if (id < 0)
        return c;

    float opacity = GP[id].w;
    if (sd > 0.0)
    {
        float sp = max (G_SPREAD * PXS, 1.0);
        float d = max (sd - PXS, 0.0);
        float shadow = (0.65 * exp (-d * d / (sp * sp)) + 0.35 * exp (-0.08 * d / max (0.04 * sp, 0.01))) * G_SHADOW * opacity;
        return c * (1.0 - shadow);
    }

    vec2 hsz = GR[id].zw;
    float inside = -sd;
    float edge = smoothstep (0.35 * min (hsz.x, hsz.y), 0.0, inside);
    float z = max (GP[id].y, 1.0);
    float step2 = 2.0 * PXS;
    vec2 grad = vec2 (0.0);
    // The layer distance changes by less than twice the step over the step
    // (a neck's blend bends it a little more than a plain distance), so
    // deeper inside than that every sample is on the flat top: no slope.
    if (inside < z + 2.0 * step2)
        grad = vec2 (bevel (-layerD (L, px + vec2 (step2, 0.0)), z) - bevel (-layerD (L, px - vec2 (step2, 0.0)), z),
                     bevel (-layerD (L, px + vec2 (0.0, step2)), z) - bevel (-layerD (L, px - vec2 (0.0, step2)), z))
             / (2.0 * step2);
    vec3 N = normalize (vec3 (-grad, 1.0));
    float depth = smoothstep (0.0, z, inside);
    vec2 lp = px - GR[id].xy;

    vec2 offset;
    if (GP[id].z < 0.5)
    {
        vec2 ex = grad * (1.0 - 1.0 / 1.5);
        float tn = 2.0 * bevel (inside, z) / max (2.0 * z, 1.0);
        offset = (2.0 * ex + 0.5 * ex * tn) * G_REFR * 30.0 * PXS - lp / max (hsz, vec2 (1.0)) * G_REFR * 4.0 * PXS * depth;
    }
    else
    {
        offset = -lp * G_REFR * depth * 0.35;
    }
    vec2 ns = 0.08 * lp / PXS;
    vec2 base = px + offset + vec2 (hs (ns) - 0.5, hs (ns + 37.0) - 0.5) * G_DIST * 4.0 * PXS;

    vec2 disp = N.xy * G_CHROMA * 36.0 * PXS * (0.7 * edge + 0.3) * (isPrism() ? 1.0 + 1.8 * G_PRISM : 1.0) * GE[id].z;
    float bm = smoothstep (0.0, 0.35, G_BLUR) * (1.0 - 0.5 * edge) * GX[id].w;
    float frost = GX[id].y;

    vec3 col;
    if (isPrism())
    {
        vec3 sum = vec3 (0.0);
        vec3 weight = vec3 (0.0);
        for (int j = 0; j < 7; ++j)
        {
            float t = float (j) / 6.0;
            vec3 w = spec7 (t);
            sum += world (base + disp * (2.0 * t - 1.0), bm, frost) * w;
            weight += w;
        }
        col = sum / weight;
    }
    else
    {
        col = vec3 (world (base + disp, bm, frost).r, world (base, bm, frost).g, world (base - disp, bm, frost).b);
    }

    col *= 1.0 + GQ[id].x;
    float l601 = dot (col, vec3 (0.299, 0.587, 0.114));
    col = max (mix (vec3 (l601), col, 1.0 + G_SAT * (1.0 - frost)), 0.0);
    col = mix (col, vec3 (luma (col)), 0.85 * frost);
    vec3 tint = GT[id].rgb;
    float amount = GT[id].w;
    col = col * mix (vec3 (1.0), tint, min (amount, 1.0)) + 0.045 * tint * amount;
    float topLight = clamp (lp.y / max (hsz.y, 1.0), -1.0, 1.0);
    col *= 1.0 + 0.10 * topLight * depth;
    col *= 1.0 + 0.06 * depth;

    float fresnel = pow (1.0 - abs (N.z), 4.0) * G_FRES * GE[id].w;
    float s1 = pow (max (dot (N, halfTo (vec3 (0.4, 0.7, 1.0))), 0.0), 90.0);
    float s2 = pow (max (dot (N, halfTo (vec3 (-0.3, -0.5, 1.0))), 0.0), 50.0);
    float sB = pow (max (dot (N, normalize (vec3 (0.1, 0.3, 1.0))), 0.0), 6.0);
    float s4 = pow (max (dot (N, halfTo (vec3 (0.0, 0.9, 0.4))), 0.0), 120.0);
    float specular = (s1 + 0.3 * s2 + 0.1 * sB + 0.6 * s4) * G_SPEC * GE[id].y;

    float st = smoothstep (-2.5 * PXS, -1.5 * PXS, sd) * (1.0 - smoothstep (-PXS, 0.0, sd))
             * (0.4 + 0.6 * (0.5 + 0.5 * topLight));
    float ed = G_EDGE * GE[id].x;
    float rim = 0.22 * edge * ed;
    float glow = 0.15 * smoothstep (5.0 * PXS, 0.0, inside) * ed;
    float env = 0.08 * (0.5 * N.y + 0.5) * fresnel;
    vec3 rimColour = vec3 (1.0);
    if (isPrism())
        rimColour = mix (rimColour, 1.15 * hue (atan (N.y, N.x) / 6.2832 + 0.03 * T) + 0.12,
                         0.85 * clamp (G_PRISM, 0.0, 1.0) * GE[id].x);
    rimColour = mix (rimColour, 1.2 * tint, 0.35 * min (amount, 1.0));

    vec3 final = col + specular + rimColour * (rim + glow + 0.55 * st * ed + env);
    final = mix (final, rimColour, clamp (0.2 * fresnel, 0.0, 1.0));

    float mask = (1.0 - smoothstep (-1.5 * PXS, 0.5 * PXS, sd)) * opacity;
    gA = max (gA, mask);
    return mix (c, final, mask);
}

vec3 aces (vec3 x)
{
    return clamp (x * (2.51 * x + 0.03) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

vec3 liftOf (int tone)
{
    if (tone == 0) return vec3 (0.006, 0.012, 0.01);
    if (tone == 2) return vec3 (0.008);
    return vec3 (0.003, 0.01, 0.012);
}

void main()
{
    vec2 px = gl_FragCoord.xy;
    vec2 uv = px / R;
    vec2 u = (px - CASE.xy) / CASE.zw;

    float hgt = clamp ((u.y - hy (u.x)) / (1.0 - HORIZON_RISE), 0.0, 1.0);
    vec2 q = vec2 (3.2 * u.x, 1.7 * u.y - T * (0.35 + 0.5 * DENS));
    OFF = vec2 (fbm (q), fbm (q + vec2 (4.0, 9.0))) * HEAT * (0.0008 + 0.0055 * hgt);
    CAH = (0.0007 + 0.0022 * HEAT) * (isPrism() ? 1.4 : 1.0);

    vec3 c = world (px, 0.0, 0.0);
    float gA = 0.0;
    if (GN > 0)
        for (int L = 0; L < GLASS_LAYERS; ++L)
            c = glassLayer (L, px, c, gA);

    c = aces (1.15 * c) + liftOf (int (TONE + 0.5));
    vec2 fromCentre = uv - 0.5;
    c *= 1.0 - 0.55 * dot (fromCentre, fromCentre);
    // The grain's offset steps through a cycle of 64 frames, so the hash works
    // on small numbers and keeps its precision however long the picture runs.
    vec2 gp = px / 1.6 + mod (mod (FRAME, 64.0) * vec2 (37.0, 17.0), 64.0);
    float g = 0.6 * vn (gp) + 0.4 * vn (2.3 * gp);
    c += g * (0.045 - 0.03 * luma (c)) * (1.0 - 0.6 * gA);
    c = pow (max (c, 0.0), vec3 (0.95));
    O = vec4 (c, 1.0);
}
