#include "PictureShots.h"
#include "TestScenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

// What the picture shows, measured in the final window picture of a running
// Picture on a clock the test drives: the rays' light and height per tone and
// level, each tone's own colours, the film grain over time and the key marks.
namespace
{
constexpr float galleryScale = 0.65f;       // 494 x 333: enough pixels per ray, quick on llvmpipe
constexpr double grain = 16.0;              // luma (of 255) the film grain stays below on the dark sky (about 12)

struct Rgb { double r = 0, g = 0, b = 0; double luma() const { return 0.3 * r + 0.5 * g + 0.2 * b; } };

Rgb at (const juce::Image& image, int x, int y)
{
    const auto c = image.getPixelAt (x, y);
    return { (double) c.getRed(), (double) c.getGreen(), (double) c.getBlue() };
}

// The sky: case pixels above the horizon, columns inside the rays' span.
template <typename Visit>
void forSky (const juce::Image& image, const CaseInImage& c, Visit visit)
{
    for (int x = (int) std::ceil (c.imageX (0.05f)); x < (int) c.imageX (0.95f); ++x)
    {
        const float u = ((float) x + 0.5f - c.x) / c.w;
        const int horizon = (int) c.horizonY (u);
        for (int y = (int) std::ceil (c.y) + 1; y < horizon - 1; ++y)
            visit (x, y, (c.horizonY (u) - ((float) y + 0.5f)) / c.h, at (image, x, y));
    }
}

struct SkyMeasure
{
    double meanLuma = 0;     // 0..255 over the sky
    double height = 0;       // the height below which 90 % of the rays' light lies, in case heights
};

SkyMeasure measureSky (const juce::Image& image, const CaseInImage& c)
{
    // Light per row of height above the horizon, in 1/200ths of the case;
    // the film grain left out.
    std::vector<double> rows (201, 0.0);
    double sum = 0, light = 0, n = 0;
    forSky (image, c, [&] (int, int, float above, Rgb p)
    {
        sum += p.luma();
        n += 1;
        const double lit = juce::jmax (0.0, p.luma() - grain);
        light += lit;
        rows[(size_t) juce::jlimit (0, 200, (int) (above * 200.0f))] += lit;
    });
    SkyMeasure m;
    m.meanLuma = sum / juce::jmax (1.0, n);
    double acc = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if ((acc += rows[i]) >= 0.9 * light)
        {
            m.height = (double) i / 200.0;
            break;
        }
    return m;
}

const char* toneName (int tone) { return tone == 0 ? "haze" : tone == 1 ? "prism" : "pool"; }

SceneInputs& flatBands (SceneInputs& in, int tone, float db)
{
    in.tone = (float) tone;
    in.setBands (db);
    return in;
}


// Rays follow the spectrum in every tone: with flat band levels of -55, -45,
// -30 and -10 dB (ray levels 0.18, 0.38, 0.68 and 1.08) the sky grows both
// brighter and taller with the level. The levels only rise, so each shot
// needs only the rays' attack to settle.
void expectLightAndHeightGrowWithTheLevel (int tone)
{
    const float levels[] { -55.0f, -45.0f, -30.0f, -10.0f };
    SceneInputs inputs;
    const auto scene = bareCase (false);
    inputs.setScene (scene);
    std::vector<PictureShot> shots;
    for (float db : levels)
        shots.push_back ({ [tone, db] (SceneInputs& in) { flatBands (in, tone, db); }, db == levels[0] ? 50 : 16 });

    const auto pictures = takeShots (inputs, 494, 333, galleryScale, shots);
    const auto c = caseInImage (scene, galleryScale);
    SkyMeasure previous { -1.0, -1.0 };
    for (int k = 0; k < 4; ++k)
    {
        const auto& picture = pictures[(size_t) k];
        ASSERT_TRUE (picture.isValid());
        const auto m = measureSky (picture, c);
        std::printf ("%-5s %5.0f dB  mean sky %6.2f / 255  90%% of the light below %.3f of the case\n",
                     toneName (tone), levels[k], m.meanLuma, m.height);
        EXPECT_GT (m.meanLuma, previous.meanLuma * 1.15) << toneName (tone) << " at " << levels[k] << " dB";
        EXPECT_GT (m.height, previous.height + 0.01) << toneName (tone) << " at " << levels[k] << " dB";
        previous = m;
    }
}
} // namespace

TEST (PictureLight, HazeGrowsInBrightnessAndHeightWithTheLevel) { expectLightAndHeightGrowWithTheLevel (0); }
TEST (PictureLight, PrismGrowsInBrightnessAndHeightWithTheLevel) { expectLightAndHeightGrowWithTheLevel (1); }
TEST (PictureLight, PoolGrowsInBrightnessAndHeightWithTheLevel) { expectLightAndHeightGrowWithTheLevel (2); }

// A single lit band lights the ray at the band's own frequency on the axis
// that the frequency scale and the key marks use: the sky's brightest column
// stands within one ray's spacing (0.94 / 64 of the case) of that frequency.
// Straight rays (heat 0), every ray shown (density 1).
TEST (PictureLight, ASingleLitBandStandsAtItsFrequencyOnTheAxis)
{
    // The band's centre 30 x 633.333^((band + 0.5) / 64) Hz, and its place on the
    // axis, 0.03 + 0.94 ln (f / 20) / ln 1000 of the case width.
    struct Case { int band; float hz; float u; };
    const Case cases[] { { 30, 649.04f, 0.50352f }, { 13, 116.97f, 0.27035f } };
    SceneInputs inputs;
    const auto scene = bareCase (false);
    inputs.setScene (scene);
    std::vector<PictureShot> shots;
    for (const auto& c : cases)
        shots.push_back ({ [band = c.band] (SceneInputs& in)
                           {
                               in.tone = 0.0f;
                               in.heat = 0.0f;
                               in.density = 1.0f;
                               in.setBands (-120.0f);
                               in.bandLevels[(size_t) band].store (-10.0f);
                           }, 40 });
    const auto pictures = takeShots (inputs, 494, 333, galleryScale, shots);
    const auto c = caseInImage (scene, galleryScale);

    for (size_t k = 0; k < pictures.size(); ++k)
    {
        ASSERT_TRUE (pictures[k].isValid());
        std::vector<double> column ((size_t) pictures[k].getWidth(), 0.0);
        forSky (pictures[k], c, [&] (int x, int, float, Rgb p) { column[(size_t) x] += juce::jmax (0.0, p.luma() - grain); });
        const int brightest = (int) (std::max_element (column.begin(), column.end()) - column.begin());
        const float u = ((float) brightest + 0.5f - c.x) / c.w;
        std::printf ("band %d (%.0f Hz): brightest column (light %.0f) at %.4f of the case, the axis puts it at %.4f\n",
                     cases[k].band, cases[k].hz, column[(size_t) brightest], u, cases[k].u);
        EXPECT_GT (column[(size_t) brightest], 1000.0) << "band " << cases[k].band << " lights no ray";
        EXPECT_NEAR (u, cases[k].u, 0.94f / 64.0f) << "band " << cases[k].band << " at " << cases[k].hz << " Hz";
    }
}

// Each tone's rays in its own colours, from the tone table: haze stands green
// (0.12, 1, 0.48) at its foot, pool's caustic and liquid are cyan (red well
// below green and blue), and prism splits red to one side of each ray and
// blue to the other.
TEST (PictureLight, EachToneDrawsItsRaysInItsOwnColours)
{
    SceneInputs inputs;
    const auto scene = bareCase (false);
    inputs.setScene (scene);
    std::vector<PictureShot> shots;
    for (int tone = 0; tone < 3; ++tone)
        shots.push_back ({ [tone] (SceneInputs& in) { flatBands (in, tone, -10.0f); }, tone == 0 ? 50 : 30 });
    const auto pictures = takeShots (inputs, 494, 333, galleryScale, shots);
    const auto c = caseInImage (scene, galleryScale);
    for (const auto& p : pictures)
        ASSERT_TRUE (p.isValid());

    // Haze: the foot of the rays, the lowest 8 % of the case above the horizon.
    Rgb foot;
    double n = 0;
    forSky (pictures[0], c, [&] (int, int, float above, Rgb p)
    {
        if (above < 0.08f && p.luma() > 30.0)
        {
            foot.r += p.r; foot.g += p.g; foot.b += p.b; n += 1;
        }
    });
    ASSERT_GT (n, 100.0);
    std::printf ("haze foot: %.1f %.1f %.1f\n", foot.r / n, foot.g / n, foot.b / n);
    EXPECT_GT (foot.g, 1.1 * foot.b) << "haze's foot is green";
    EXPECT_GT (foot.b, 1.1 * foot.r) << "with more blue than red";

    // Pool: the lit sky is cyan.
    Rgb pool;
    n = 0;
    forSky (pictures[2], c, [&] (int, int, float, Rgb p)
    {
        if (p.luma() > 30.0)
        {
            pool.r += p.r; pool.g += p.g; pool.b += p.b; n += 1;
        }
    });
    ASSERT_GT (n, 100.0);
    std::printf ("pool sky: %.1f %.1f %.1f\n", pool.r / n, pool.g / n, pool.b / n);
    EXPECT_LT (pool.r, 0.8 * pool.g) << "pool is cyan";
    EXPECT_LT (pool.r, 0.8 * pool.b) << "pool is cyan";
    EXPECT_GT (pool.b, 0.85 * pool.g);

    // Prism: along a row, the colour leans to red just left of a ray's core
    // and to blue just right of it. r - b, weighted by the side of the
    // nearest ray centre, sums clearly positive on the left.
    double leftLean = 0, rightLean = 0;
    forSky (pictures[1], c, [&] (int x, int, float above, Rgb p)
    {
        if (above < 0.05f || p.luma() < 20.0)
            return;
        const float u = ((float) x + 0.5f - c.x) / c.w;
        const float slot = (u - 0.03f) / 0.94f * 64.0f - 0.5f;     // ray centres at whole numbers
        const float side = slot - std::round (slot);
        if (side < -0.08f)
            leftLean += p.r - p.b;
        else if (side > 0.08f)
            rightLean += p.r - p.b;
    });
    std::printf ("prism: r - b left of the ray centres %.0f, right of them %.0f\n", leftLean, rightLean);
    EXPECT_GT (leftLean, 0.0) << "red leans left";
    EXPECT_LT (rightLean, 0.0) << "blue leans right";
    EXPECT_GT (leftLean - rightLean, 0.1 * (std::abs (leftLean) + std::abs (rightLean)) + 1000.0);
}

// The grain keeps its character however long the picture runs: the deck
// above the case has the same mean and spread at grain frames 20 to 23 as at
// frames one million to one million and three (about eleven and a half hours
// in).
TEST (PictureLight, TheGrainKeepsItsCharacterForHours)
{
    SceneInputs inputs;
    const auto scene = bareCase (false);
    inputs.setScene (scene);
    std::vector<PictureShot> shots;
    for (double first : { 20.0, 1.0e6 })
        for (int k = 0; k < 4; ++k)
            shots.push_back ({ nullptr, 1, 0.0, (first + k + 0.5) / 24.0 });
    const auto pictures = takeShots (inputs, 494, 333, galleryScale, shots);

    // The deck above the case (it starts 12.8 pixels down), whole width.
    struct Stats { double sum = 0, sq = 0, n = 0; double mean() const { return sum / n; }
                   double spread() const { return std::sqrt (juce::jmax (0.0, sq / n - mean() * mean())); } };
    Stats early, late;
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        ASSERT_TRUE (pictures[i].isValid());
        auto& s = i < 4 ? early : late;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < pictures[i].getWidth(); ++x)
            {
                const auto c = pictures[i].getPixelAt (x, y);
                const double v = (c.getRed() + c.getGreen() + c.getBlue()) / 3.0;
                s.sum += v; s.sq += v * v; s.n += 1;
            }
    }
    std::printf ("deck at frames 20..23: mean %.3f spread %.3f; at frames 10^6 on: mean %.3f spread %.3f\n",
                 early.mean(), early.spread(), late.mean(), late.spread());
    EXPECT_GT (early.spread(), 1.0) << "the premise: the grain is there at the start";
    EXPECT_NEAR (late.mean(), early.mean(), 0.1 * early.mean());
    EXPECT_NEAR (late.spread(), early.spread(), 0.15 * early.spread());
}

// A picture of the window 988 pixels wide: one PXS is 0.988 pixels.
constexpr float keyMarkPxs = 988.0f / 1000.0f;

// The brightest pixel of a strip hanging below the horizon at a note, from
// `from` to `to` PXS down, within a pixel either side of the note's column.
double keyMarkLight (const juce::Image& image, const CaseInImage& c, int note, float from, float to)
{
    const float u = 0.03f + 0.94f * ((float) note - 15.486f) / 119.59f;
    const int x = (int) c.imageX (u);
    const int top = (int) (c.horizonY (u) + from * keyMarkPxs);
    double best = 0;
    for (int y = top; y < top + (int) ((to - from) * keyMarkPxs); ++y)
        for (int dx = -1; dx <= 1; ++dx)
            best = juce::jmax (best, at (image, x + dx, y).luma());
    return best;
}

// Every pitch class lights its own key marks: two key masks that together
// hold each class once (c major and the five black keys), each mark drawn
// below the horizon at its note on the axis (20 Hz is note 15.486, 119.59
// semitones span the axis between 0.03 and 0.97 of the case width).
TEST (PictureLight, EveryPitchClassLightsItsKeyMarks)
{
    constexpr float scale = 1.3f;
    constexpr int cMajor = 0xAB5;
    SceneInputs inputs;
    auto scene = bareCase (true);
    inputs.setScene (scene);
    auto withMask = [scene] (int mask)
    {
        return [scene, mask] (SceneInputs& in) mutable
        {
            scene.keyOn = 1.0f;
            scene.root = -1.0f;
            scene.rangeLo = 0.0f;
            scene.rangeHi = 1.0f;
            for (int pc = 0; pc < 12; ++pc)
                scene.keyMask[pc] = ((mask >> pc) & 1) != 0 ? 1.0f : 0.0f;
            in.setScene (scene);
        };
    };
    const std::vector<PictureShot> shots { { withMask (cMajor), 12 }, { withMask (0xFFF & ~cMajor), 12 } };
    const auto pictures = takeShots (inputs, 988, 666, scale, shots);
    ASSERT_TRUE (pictures[0].isValid() && pictures[1].isValid());

    const auto c = caseInImage (scene, scale);
    auto markAt = [&] (const juce::Image& image, int note) { return keyMarkLight (image, c, note, 2.0f, 5.0f); };
    for (int pc = 0; pc < 12; ++pc)
    {
        const bool inMajor = ((cMajor >> pc) & 1) != 0;
        double lit = 0, dark = 0;
        int notes = 0;
        for (int note = 24 + pc; note <= 120; note += 12, ++notes)
        {
            lit += markAt (pictures[inMajor ? 0 : 1], note);
            dark += markAt (pictures[inMajor ? 1 : 0], note);
        }
        lit /= notes;
        dark /= notes;
        EXPECT_GT (lit, dark + 25.0) << "pitch class " << pc << ": lit " << lit << ", unlit " << dark;
    }
}

// Every root lights its own longer mark, C (pitch class 0) as much as any:
// with all twelve classes in the key, the mark of the root is 6.5 + 7 = 13.5
// PXS long against 6.5 and 1.25 against 0.75 as strong, so 8 to 12 PXS below
// the horizon (yb 6.5 to 10.5 PXS) it keeps 1.25 e^(-2.4 * 8.5 / 13.5) = 0.28
// of its light where another keeps 0.75 e^(-2.4 * 8.5 / 6.5) = 0.03.
TEST (PictureLight, EveryRootLightsItsLongerMark)
{
    constexpr float scale = 1.3f;
    SceneInputs inputs;
    auto scene = bareCase (true);
    inputs.setScene (scene);
    std::vector<PictureShot> shots;
    for (int root = 0; root < 12; ++root)
        shots.push_back ({ [scene, root] (SceneInputs& in) mutable
        {
            scene.keyOn = 1.0f;
            scene.root = (float) root;
            scene.rangeLo = 0.0f;
            scene.rangeHi = 1.0f;
            for (auto& k : scene.keyMask)
                k = 1.0f;
            in.setScene (scene);
        }, 12 });
    const auto pictures = takeShots (inputs, 988, 666, scale, shots);

    const auto c = caseInImage (scene, scale);
    for (int root = 0; root < 12; ++root)
    {
        ASSERT_TRUE (pictures[(size_t) root].isValid()) << root;
        double light[12] {};
        for (int pc = 0; pc < 12; ++pc)
        {
            int notes = 0;
            for (int note = 24 + pc; note <= 120; note += 12, ++notes)
                light[pc] += keyMarkLight (pictures[(size_t) root], c, note, 8.0f, 12.0f);
            light[pc] /= notes;
        }
        double others = 0;
        for (int pc = 0; pc < 12; ++pc)
            if (pc != root)
                others = juce::jmax (others, light[pc]);
        EXPECT_GT (light[root], 2.0 * others + 10.0) << "root " << root << ": its mark " << light[root]
                                                      << ", the brightest other " << others;
    }
}
