/*
 * Checks the demo mode that environment variables turn on in the standalone program, and the
 * synthesised loop that replaces the input there. The demo mode tests put the variables in place
 * with a DemoEnvironment, build a prepared processor through makeAs, then look at its parameters,
 * core state or output. The environment object has to come first, since the variables must have
 * taken effect by the time makeAs returns. The environment belongs to the whole process, so
 * whatever one test left set would reach the next. The DemoLoop tests need no processor: they set
 * the sample rate and call render directly.
 */
#include "DemoLoop.h"
#include "Signals.h"
#include "Rand48.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

using namespace lumeth::test;

namespace
{
using Vars = std::map<std::string, std::string>;

// Sets the demo variables for one test and clears them afterwards.
struct DemoEnvironment
{
    explicit DemoEnvironment (std::map<std::string, std::string> vars)
    {
        // Start from a blank slate, so that variables set in the shell that runs the tests cannot
        // change a result.
        for (const char* name : { "LUMETH_DEMO", "LUMETH_TONE", "LUMETH_KEY", "LUMETH_MUTE" })
            setEnv (name, nullptr);
        for (const auto& [name, value] : vars)
            setEnv (name.c_str(), value.c_str());
    }
    ~DemoEnvironment()
    {
        for (const char* name : { "LUMETH_DEMO", "LUMETH_TONE", "LUMETH_KEY", "LUMETH_MUTE" })
            setEnv (name, nullptr);
    }
};

// JUCE's AudioProcessor constructor picks up the wrapper type set just before it, so the type must
// be set ahead of make_unique and put back to undefined afterwards, or later processors would
// inherit it.
std::unique_ptr<LumethProcessor> makeAs (juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto p = std::make_unique<LumethProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    p->setRateAndBufferSizeDetails (48000.0, 512);
    p->prepareToPlay (48000.0, 512);
    return p;
}

auto standalone() { return makeAs (juce::AudioProcessor::wrapperType_Standalone); }

int tone (LumethProcessor& p) { return (int) p.parameters.getRawParameterValue ("tone")->load(); }
bool on (LumethProcessor& p, const char* id) { return p.parameters.getRawParameterValue (id)->load() > 0.5f; }
} // namespace

TEST (DemoMode, OnlyTheStandaloneProgramWithExactlyOneEntersIt)
{
    struct Row { const char* value; juce::AudioProcessor::WrapperType type; bool demo; };
    // The match is on the exact text: a leading zero, a trailing space or another word for true
    // leaves demo mode off.
    const Row rows[] = {
        { "1", juce::AudioProcessor::wrapperType_Standalone, true },
        { "1", juce::AudioProcessor::wrapperType_VST3, false },
        { "1", juce::AudioProcessor::wrapperType_Undefined, false },
        { "01", juce::AudioProcessor::wrapperType_Standalone, false },
        { "true", juce::AudioProcessor::wrapperType_Standalone, false },
        { "1 ", juce::AudioProcessor::wrapperType_Standalone, false },
        { "", juce::AudioProcessor::wrapperType_Standalone, false },
    };
    for (const auto& r : rows)
    {
        DemoEnvironment env (Vars { { "LUMETH_DEMO", r.value } });
        auto p = makeAs (r.type);
        EXPECT_EQ (p->isDemoMode(), r.demo) << "'" << r.value << "' wrapper " << (int) r.type;
    }
}

TEST (DemoMode, VariablesSwitchParametersOnOnlyInDemoMode)
{
    struct Row { const char* toneText; const char* key; const char* mute; int tone; bool key_, lo, hi; };
    // Tone text is read as a leading integer and limited to 0..2: "7" gives 2, "-1" gives 0 and
    // "1abc" gives 1. Key and mute accept exact, case-sensitive words only.
    const Row rows[] = {
        { "7", "", "", 2, false, false, false },
        { "-1", "", "", 0, false, false, false },
        { "abc", "", "", 0, false, false, false },
        { "1abc", "", "", 1, false, false, false },
        { " +2", "", "", 2, false, false, false },
        { "", "1", "", 0, true, false, false },
        { "", "yes", "", 0, false, false, false },
        { "", "", "both", 0, false, true, true },
        { "", "", "lo", 0, false, true, false },
        { "", "", "hi", 0, false, false, true },
        { "", "", "LO", 0, false, false, false },
        { "", "", "all", 0, false, false, false },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (std::string ("tone '") + r.toneText + "' key '" + r.key + "' mute '" + r.mute + "'");
        std::map<std::string, std::string> vars { { "LUMETH_DEMO", "1" } };
        // An empty field leaves its variable unset rather than set to an empty string.
        if (*r.toneText) vars["LUMETH_TONE"] = r.toneText;
        if (*r.key) vars["LUMETH_KEY"] = r.key;
        if (*r.mute) vars["LUMETH_MUTE"] = r.mute;
        DemoEnvironment env (vars);
        auto p = standalone();
        EXPECT_EQ (tone (*p), r.tone);
        EXPECT_EQ (on (*p, "key"), r.key_);
        EXPECT_EQ (on (*p, "mutelo"), r.lo);
        EXPECT_EQ (on (*p, "mutehi"), r.hi);
    }

    DemoEnvironment env (Vars { { "LUMETH_TONE", "2" }, { "LUMETH_KEY", "1" }, { "LUMETH_MUTE", "both" } });
    auto p = standalone();
    EXPECT_EQ (tone (*p), 0) << "without demo mode no variable is read";
    EXPECT_FALSE (on (*p, "key"));
}

TEST (DemoMode, KeyFromTheEnvironmentStartsKeyModeWithTheFirstBlock)
{
    DemoEnvironment env (Vars { { "LUMETH_DEMO", "1" }, { "LUMETH_KEY", "1" } });
    auto p = standalone();
    // Key mode has the longer latency, so the reported value has to rise from 2048 to 8192 once
    // the first block passes the key parameter on to the core.
    EXPECT_EQ (p->getLatencySamples(), 2048) << "prepare ran with the old key value";
    EXPECT_FALSE (p->core.keyActive);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    p->processBlock (buffer, midi);
    EXPECT_EQ (p->getLatencySamples(), 8192);
    EXPECT_TRUE (p->core.keyActive) << "the first block's snapshot sets the mode, no switch";
    EXPECT_EQ (p->core.switchState, lumeth::dsp::Core::SwitchState::idle);
}

TEST (DemoLoop, FirstSamplesFollowTheLoopsFormulas)
{
    // One beat at 124 beats per minute, about 0.484 s.
    const double sr = 48000.0, b = 60.0 / 124.0;
    lumeth::DemoLoop loop;
    loop.demoSampleRate = sr;
    std::vector<float> a (3), c (3);
    float* ch[] = { a.data(), c.data() };
    loop.render (ch, 2, 3);

    // An independent 48-bit generator (the C library's, on a private state)
    // gives the same noise values.
    unsigned short x[3] = { 7, 0, 0 };
    const double freqs[] = { 220, 261.63, 329.63, 392, 493.88 };
    double kick = 0.0, phases[5] = {};
    float level = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const double t = i / sr;
        const double tb = std::fmod (t, b);
        // The phase advances before the sine is taken, so sample 0 is already non-zero: at tb = 0
        // the frequency is 45 + 120 = 165 Hz, falling towards 45 Hz within the beat.
        kick += 2 * M_PI * (45 + 120 * std::exp (-30 * tb)) / sr;
        const float k = 0.7f * (float) (std::exp (-7 * tb) * std::sin (kick));
        float s = 0.0f;
        for (int v = 0; v < 5; ++v)
        {
            // Each voice is a sawtooth: its phase wraps into 0..1 and maps to -1..1. For 220 Hz
            // the first phase is 220 / 48000 = 0.00458, giving about -0.991.
            phases[v] += freqs[v] / sr;
            phases[v] -= std::floor (phases[v]);
            s += (float) (2 * phases[v] - 1);
        }
        // A one-pole low-pass: the level moves 15 % of the way to the new sum on each sample.
        level += (s - level) * 0.15f;
        const float pad = (float) (0.35 + 0.65 * std::exp (-1.6 * std::fmod (t, 2 * b))) * (level * 0.09f);
        const double r48 = rand48 (x);
        // Keeps the top 32 of the 48 bits. The cap matters because a value just below 1 can round
        // up to 1.0f in the conversion to float.
        const float r = std::min ((float) (std::floor (r48 * 4294967296.0) / 4294967296.0), 0.99999988f);
        const float n = 2 * r - 1;
        // Hat and snare share one noise draw per sample. The half-beat offset puts the hat between
        // beats; the snare's one-beat offset in a two-beat cycle puts it on every second beat.
        // Both are therefore almost inaudible at t = 0.
        const float hat = (float) std::exp (-60 * std::fmod (t + b / 2, b)) * n * 0.22f;
        const float snare = (float) std::exp (-16 * std::fmod (t + b, 2 * b)) * n * 0.25f;
        const float expected = (hat + (pad + k)) + snare;
        EXPECT_FLOAT_EQ (a[(size_t) i], expected) << "sample " << i;
        EXPECT_EQ (a[(size_t) i], c[(size_t) i]) << "every channel gets the loop";
        if (i == 0)
        {
            EXPECT_NEAR (k, 0.7 * std::sin (2 * M_PI * 165 / sr), 1e-7) << "the kick starts at 165 Hz";
        }
    }
    EXPECT_DOUBLE_EQ (loop.demoTime, 3 / sr);
}

TEST (DemoLoop, RunsOnAcrossBlocksAsOneStream)
{
    lumeth::DemoLoop whole, split;
    whole.demoSampleRate = split.demoSampleRate = 44100.0;
    std::vector<float> a (5000), b (5000);
    float* pa[] = { a.data() };
    whole.render (pa, 1, 5000);
    // Seven blocks of 700 and a last one of 100, so time, phases, filter and noise state must all
    // carry over between calls.
    for (int pos = 0; pos < 5000; pos += 700)
    {
        float* pb[] = { b.data() + pos };
        split.render (pb, 1, std::min (700, 5000 - pos));
    }
    for (int i = 0; i < 5000; ++i)
        ASSERT_NEAR (a[(size_t) i], b[(size_t) i], 1e-6f) << i;
    float peak = 0.0f;
    for (float v : a)
        peak = std::max (peak, std::abs (v));
    EXPECT_GT (peak, 0.3f);
    EXPECT_LT (peak, 1.5f);
}

TEST (DemoMode, OutputIsSilentWhileTheAnalysisFollowsTheLoop)
{
    DemoEnvironment env (Vars { { "LUMETH_DEMO", "1" } });
    auto p = standalone();
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    std::vector<float> band10;
    for (int block = 0; block < 200; ++block)
    {
        // Refilled for every block, because processBlock overwrites the buffer with its silent
        // output.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, 0.3f); // whatever comes in is replaced
        p->processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (buffer.getSample (c, i), 0.0f);
        band10.push_back ((*p->core.bandLevels)[10].load());
    }
    // The first 10 blocks are skipped because levels read -120 dB until the first frame, which
    // alone would satisfy the 6 dB range. The other 190 blocks last about 2 s, or four beats.
    const auto [lo, hi] = std::minmax_element (band10.begin() + 10, band10.end());
    EXPECT_GT (*hi, -80.0f) << "the kick shows in the low bands";
    EXPECT_GT (*hi - *lo, 6.0f) << "and the level moves with the beat";
}
