#include "Core.h"
#include "Signals.h"

#include <gtest/gtest.h>

using lumeth::dsp::Core;
using lumeth::dsp::ParamSnapshot;

namespace
{
// A container prepared at 48 kHz with a steady stereo tone running, so the
// output is non-zero wherever the switch does not hold it at 0.
struct SwitchFixture : ::testing::Test
{
    Core core;
    ParamSnapshot snap;
    // Carried across calls, so the tone goes on without a jump between runSamples and trace.
    double phase = 0.0;

    void SetUp() override
    {
        core.prepare (48000.0, 2);
        // The first snapshot after prepare takes effect at once, so the starting mode is in force
        // here without a switch.
        core.setParameters (snap);
        runSamples (4096);
    }

    void setKey (bool on)
    {
        snap.key = on;
        core.setParameters (snap);
    }

    float nextInput()
    {
        phase += 2.0 * M_PI * 440.0 / 48000.0;
        return 0.5f * (float) std::sin (phase) + 0.25f;
    }

    void runSamples (int n)
    {
        std::vector<float> a ((size_t) n), b ((size_t) n);
        for (int i = 0; i < n; ++i)
            a[(size_t) i] = b[(size_t) i] = nextInput();
        float* ch[] = { a.data(), b.data() };
        core.process (ch, 2, n);
    }

    // One sample at a time: the gain and output of each sample.
    struct Trace { std::vector<float> gain, out; };
    Trace trace (int n)
    {
        Trace t;
        for (int i = 0; i < n; ++i)
        {
            float a = nextInput(), b = a;
            float* ch[] = { &a, &b };
            // The call works in place, so a holds the output afterwards. switchGain keeps only its
            // latest value, so a longer block would show just the gain of its last sample.
            core.process (ch, 2, 1);
            t.gain.push_back (core.switchGain);
            t.out.push_back (a);
        }
        return t;
    }
};

// The trace must start on the first fade-out sample and hold at least 255 + silence + 1024
// samples. Sample 255 counts twice: the fade-out gain reaches 0 there, and it is the first silent
// sample. With a silence of 12288 the fade-in therefore starts at sample 12543 with gain 1/1024
// and reaches 1 at sample 13566. The gains are multiples of 1/256 and 1/1024, which a float holds
// exactly, so they can be compared for equality.
void expectSwitchShape (const SwitchFixture::Trace& t, int silence)
{
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (t.gain[(size_t) i], (float) (255 - i) / 256.0f) << "fade-out sample " << i;
    for (int i = 255; i < 255 + silence; ++i)
        ASSERT_EQ (t.out[(size_t) i], 0.0f) << "silence sample " << i;
    for (int j = 0; j < 1024; ++j)
        ASSERT_EQ (t.gain[(size_t) (255 + silence + j)], (float) (j + 1) / 1024.0f) << "fade-in sample " << j;
}
} // namespace

TEST_F (SwitchFixture, EnteringKeyModeFadesOutHoldsSilenceAndFadesIn)
{
    setKey (true);
    const auto t = trace (256 + 12288 + 1024 + 16);
    expectSwitchShape (t, 12288);
    EXPECT_NE (t.out[255 + 12288], 0.0f) << "the fade-in starts right after the silence";
    EXPECT_TRUE (core.keyActive);
    EXPECT_EQ (core.switchState, Core::SwitchState::idle);
}

TEST_F (SwitchFixture, LeavingKeyModeHoldsTheShorterSilence)
{
    setKey (true);
    // Long enough for the first switch to end, so the next request finds the core idle in key
    // mode.
    trace (256 + 12288 + 1024 + 8192);
    setKey (false);
    const auto t = trace (256 + 6144 + 1024 + 16);
    expectSwitchShape (t, 6144);
    EXPECT_FALSE (core.keyActive);
}

TEST_F (SwitchFixture, ADoubleToggleInsideTheFadeOutStillResetsWithTheResultingMode)
{
    setKey (true);
    auto t = trace (100);
    setKey (false);
    // The 100 samples before the second toggle and these 156 make up one fade-out of 256, so the
    // joined trace must look like a single unbroken switch. The mode requested when the fade-out
    // ends picks the silence: 6144, not 12288.
    auto rest = trace (156 + 6144 + 1024 + 16);
    t.gain.insert (t.gain.end(), rest.gain.begin(), rest.gain.end());
    t.out.insert (t.out.end(), rest.out.begin(), rest.out.end());
    expectSwitchShape (t, 6144);
    EXPECT_FALSE (core.keyActive);
}

TEST_F (SwitchFixture, AChangeDuringSilenceWaitsForTheFadeIn)
{
    setKey (true);
    trace (256 + 1000);
    ASSERT_EQ (core.switchState, Core::SwitchState::silence);
    setKey (false);
    // The switch sample is number 255; the silence then runs 12287 more
    // samples and the fade-in 1024.
    auto t = trace (255 + 12288 + 1024 - (256 + 1000));
    EXPECT_EQ (core.switchGain, 1.0f) << "the first switch runs to its end";
    EXPECT_TRUE (core.keyActive);
    t = trace (1);
    EXPECT_EQ (core.switchState, Core::SwitchState::fadeOut) << "then the second one starts";
}

TEST (CoreChunks, ABlockOf1300RunsAs512And512And276)
{
    // Chunk boundaries decide where a switch hands over to the new path, so a
    // 1300-sample block must match three explicit calls of those sizes.
    for (bool keyFirst : { false, true })
    {
        Core whole, split;
        ParamSnapshot s;
        s.key = keyFirst;
        for (auto* c : { &whole, &split })
        {
            c->prepare (48000.0, 2);
            c->setParameters (s);
        }
        auto input = lumeth::test::whiteNoise (30000, 3, 0.5f);
        std::vector<float> a = input, b = input, c2 = input, d = input;
        int pos = 0;
        bool toggled = false;
        while (pos + 1300 <= (int) input.size())
        {
            if (! toggled && pos > 5000)
            {
                s.key = ! keyFirst;
                whole.setParameters (s);
                split.setParameters (s);
                toggled = true;
            }
            float* w[] = { a.data() + pos, b.data() + pos };
            const bool switching = whole.switchState == Core::SwitchState::idle && whole.keyActive != whole.keyRequested;
            whole.process (w, 2, 1300);
            if (switching)
            {
                // The fade-out began with this block and ended on its sample
                // 255, inside the first chunk: the new path took over at
                // sample 512 and has run 788 samples, 276 into a full-band hop.
                // In key mode the full band starts half a hop (256 samples)
                // after the low band: 532 samples, 20 into its second hop.
                ASSERT_NE (whole.keyActive, keyFirst);
                EXPECT_EQ (whole.fullBand.hopCounter, keyFirst ? 276 : 20) << "key first " << keyFirst;
                if (! keyFirst)
                {
                    EXPECT_EQ (whole.lowBand.hopCounter, 788);
                }
            }
            for (int len : { 512, 512, 276 })
            {
                float* p[] = { c2.data() + pos, d.data() + pos };
                split.process (p, 2, len);
                pos += len;
            }
        }
        for (int i = 0; i < pos; ++i)
            ASSERT_EQ (a[(size_t) i], c2[(size_t) i]) << "sample " << i << " key first " << keyFirst;
    }
}

TEST (CorePrepare, APrepareDuringASwitchEndsIt)
{
    Core core;
    ParamSnapshot s;
    core.prepare (48000.0, 2);
    core.setParameters (s);
    std::vector<float> x (600, 0.1f), y = x;
    float* ch[] = { x.data(), y.data() };
    core.process (ch, 2, 100);
    s.key = true;
    core.setParameters (s);
    // 600 samples outlast the fade-out but end far inside the 12288-sample silence, so prepare
    // meets a switch under way.
    core.process (ch, 2, 600);
    ASSERT_NE (core.switchState, Core::SwitchState::idle);
    core.prepare (48000.0, 2);
    EXPECT_EQ (core.switchState, Core::SwitchState::idle);
    EXPECT_EQ (core.switchGain, 1.0f);
    EXPECT_TRUE (core.justPrepared);
    core.setParameters (s);
    EXPECT_TRUE (core.keyActive) << "the first snapshot after prepare sets the mode at once";
}
