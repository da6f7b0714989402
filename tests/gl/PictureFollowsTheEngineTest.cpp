#include <gtest/gtest.h>

#include "DemoLoop.h"
#include "LumethProcessor.h"
#include "gl/DisplayAnalysis.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using lumeth::gl::DisplayAnalysis;

// The demo loop through the real processor: what the picture reads from the
// engine's published analysis pulses with the loop's kick, once a beat at
// 124 beats per minute.
TEST (PictureFollowsTheEngine, BandLevelsAndTheKickPulseWithTheDemoKick)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    constexpr float dt = (float) (block / rate);

    LumethProcessor proc;
    proc.prepareToPlay (rate, block);
    lumeth::DemoLoop loop;
    loop.demoSampleRate = rate;
    DisplayAnalysis analysis;

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    std::vector<float> kick, lowLevel;
    const int blocks = (int) (8.0 * rate / block);
    for (int b = 0; b < blocks; ++b)
    {
        loop.render (buffer.getArrayOfWritePointers(), 2, block);
        proc.processBlock (buffer, midi);
        analysis.advance (dt, 8.0f + 44.0f * 0.5f, *proc.core.bandLevels, *proc.core.fieldCurve);
        kick.push_back (analysis.kick());
        lowLevel.push_back ((*proc.core.bandLevels)[2].load());
    }

    // From 2 s on: the kick rises through half its peak once a beat.
    const int from = (int) (2.0 * rate / block);
    const float kickMax = *std::max_element (kick.begin() + from, kick.end());
    int rises = 0;
    float lowMin = 1.0e9f, lowMax = -1.0e9f;
    for (size_t i = (size_t) from; i < kick.size(); ++i)
    {
        if (kick[i] >= 0.5f * kickMax && kick[i - 1] < 0.5f * kickMax)
            ++rises;
        lowMin = std::min (lowMin, lowLevel[i]);
        lowMax = std::max (lowMax, lowLevel[i]);
    }
    const double beats = 6.0 / lumeth::DemoLoop::beat;      // about 12.4 in 6 s
    EXPECT_GT (kickMax, 0.1f);
    EXPECT_GE (rises, (int) beats - 1);
    EXPECT_LE (rises, (int) beats + 1);
    EXPECT_GT (lowMax - lowMin, 12.0f) << "the low band's level barely moves with the kick";
}

// Before the host prepares the processor (a standalone program without an
// audio device, a plug-in opened early) the engine has measured nothing: the
// picture's inputs read silence and no ray stands, at any density.
TEST (PictureFollowsTheEngine, AnUnpreparedProcessorShowsNoRays)
{
    LumethProcessor proc;
    for (const auto& b : *proc.core.bandLevels)
        EXPECT_EQ (b.load(), -120.0f);

    for (float density : { 0.0f, 1.0f })
    {
        DisplayAnalysis analysis;
        for (int frame = 0; frame < 100; ++frame)
            analysis.advance (0.05f, 8.0f + 44.0f * density, *proc.core.bandLevels, *proc.core.fieldCurve);
        for (int i = 0; i < DisplayAnalysis::rays; ++i)
            EXPECT_EQ (analysis.energy()[(size_t) i], 0.0f) << "ray " << i;
        EXPECT_EQ (analysis.overallLevel(), 0.0f);
        EXPECT_EQ (analysis.kick(), 0.0f);
    }
}

// A sine through the real processor lights the ray that stands at the sine's
// own frequency on the window's axis (20 Hz at 0, 20 kHz at 1, position
// ln (f / 20) / ln 1000), where the frequency scale and the key marks put it:
// the tallest ray lies within one ray of that position.
TEST (PictureFollowsTheEngine, ASineLightsTheRayAtItsOwnFrequency)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    constexpr float dt = (float) (block / rate);

    struct Case { double hz; float axis; };
    const Case cases[] { { 100.0, 0.232990f }, { 660.0, 0.506171f }, { 1000.0, 0.566323f }, { 5000.0, 0.799313f } };
    for (const auto& c : cases)
    {
        LumethProcessor proc;
        proc.prepareToPlay (rate, block);
        DisplayAnalysis analysis;
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        double phase = 0.0;
        for (int b = 0; b < (int) (1.5 * rate / block); ++b)
        {
            for (int i = 0; i < block; ++i)
            {
                const float s = 0.5f * (float) std::sin (phase);
                phase += juce::MathConstants<double>::twoPi * c.hz / rate;
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, s);
            }
            proc.processBlock (buffer, midi);
            analysis.advance (dt, 52.0f, *proc.core.bandLevels, *proc.core.fieldCurve);
        }

        // The ray's own level: a ray the reveal order hides still reads its band.
        const auto& level = analysis.level();
        const int tallest = (int) (std::max_element (level.begin(), level.end()) - level.begin());
        const float at = ((float) tallest + 0.5f) / (float) DisplayAnalysis::rays;
        std::printf ("%6.0f Hz: tallest ray %d (level %.3f) at axis position %.4f, the sine's %.4f\n",
                     c.hz, tallest, level[(size_t) tallest], at, c.axis);
        EXPECT_GT (level[(size_t) tallest], 0.25f) << c.hz << " Hz: the sine lights no ray";
        EXPECT_LE (std::abs (at - c.axis), 1.0f / (float) DisplayAnalysis::rays)
            << c.hz << " Hz: the tallest ray is ray " << tallest;
    }
}
