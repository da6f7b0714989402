// Times the processor on a music-like signal and prints, per configuration,
// the real-time factor (seconds of audio per second of CPU, median of several
// runs), the worst single block as a fraction of the block's period, and the
// 99th percentile of the 64-sample blocks (the blocks that carry frames, less
// the rare stalls of a loaded machine that decide the single worst).
//
//   lumeth_bench [--seconds S] [--runs N] [--rates 44100,48000,96000]
//                [--channels 1,2] [--modes off,on] [--params default,hot]
//                [--tones haze,prism,pool]
//
// Runs on one thread; pin it to one core with taskset for stable figures.

#include "DemoLoop.h"
#include "LumethProcessor.h"
#include "Signals.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// The lists are the axes of a full cross product: the defaults give 2 key modes, 2 parameter sets,
// 3 tones, 3 rates and 2 channel counts, so 72 rows. Each added value multiplies the running time.
struct Options
{
    double seconds = 30.0;
    int runs = 5;
    std::vector<int> rates { 44100, 48000, 96000 };
    std::vector<int> channels { 1, 2 };
    std::vector<bool> keyModes { false, true };
    std::vector<bool> hot { false, true };
    std::vector<int> tones { 0, 1, 2 };
};

// The comma appended to the text flushes the last item, so no extra step is needed after the loop.
// Empty items are dropped: "1,,2" gives two parts, and an empty text gives none.
std::vector<std::string> split (const char* text)
{
    std::vector<std::string> parts;
    std::string s (text), item;
    for (char ch : s + ",")
    {
        if (ch == ',') { if (! item.empty()) parts.push_back (item); item.clear(); }
        else item += ch;
    }
    return parts;
}

// Reads the arguments strictly as flag and value pairs. An unknown flag is skipped together with
// its value, and a last flag without a value is ignored. Numbers that cannot be parsed throw from
// std::stoi or std::stod.
Options parse (int argc, char** argv)
{
    Options o;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string flag = argv[i];
        const auto values = split (argv[i + 1]);
        // A list flag replaces its defaults instead of adding to them, which is why each one
        // clears its vector first. The run count is held at 1 or more because the median later
        // indexes into the results.
        if (flag == "--seconds") o.seconds = std::stod (values.at (0));
        else if (flag == "--runs") o.runs = std::max (1, std::stoi (values.at (0)));
        else if (flag == "--rates") { o.rates.clear(); for (auto& v : values) o.rates.push_back (std::stoi (v)); }
        else if (flag == "--channels") { o.channels.clear(); for (auto& v : values) o.channels.push_back (std::stoi (v)); }
        else if (flag == "--modes") { o.keyModes.clear(); for (auto& v : values) o.keyModes.push_back (v == "on"); }
        else if (flag == "--params") { o.hot.clear(); for (auto& v : values) o.hot.push_back (v == "hot"); }
        else if (flag == "--tones")
        {
            o.tones.clear();
            // Any name other than pool or prism selects tone 0, haze included. The numbers must
            // stay in step with toneNames in main.
            for (auto& v : values)
                o.tones.push_back (v == "pool" ? 2 : (v == "prism" ? 1 : 0));
        }
    }
    return o;
}

// The demo loop (kick, pad, hats, snare) with a little extra noise, different
// in the two channels.
std::vector<std::vector<float>> musicLikeSignal (int channels, double rate, double seconds)
{
    const int n = (int) (rate * seconds);
    lumeth::DemoLoop loop;
    // Set before render, so that the loop is generated at the rate under test.
    loop.demoSampleRate = rate;
    std::vector<std::vector<float>> out ((size_t) channels, std::vector<float> ((size_t) n));
    std::vector<float> mono ((size_t) n);
    float* p[] = { mono.data() };
    loop.render (p, 1, n);
    // The fixed seed gives the same noise for the same arguments, so runs can be compared. One
    // generator serves the channels in turn, which is what makes their noise differ.
    std::mt19937 gen (42);
    std::normal_distribution<float> noise (0.0f, 0.02f);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            out[(size_t) c][(size_t) i] = mono[(size_t) i] + noise (gen);
    return out;
}

// Builds a new processor for every timed pass, so no state carries over from an earlier one. The
// parameters are set before prepareToPlay, and block must be the size later given to runOnce.
std::unique_ptr<LumethProcessor> makeProcessor (int rate, int channels, bool key, bool hot, int tone, int block)
{
    using lumeth::test::setParam;
    auto p = lumeth::test::makeWithChannels (channels);
    setParam (*p, "key", key ? 1.0f : 0.0f);
    setParam (*p, "tone", (float) tone);
    if (hot)
    {
        setParam (*p, "heat", 1.0f);
        setParam (*p, "density", 1.0f);
    }
    p->setRateAndBufferSizeDetails (rate, block);
    p->prepareToPlay (rate, block);
    return p;
}

struct Timing { double seconds; double worstBlock; double percentile99; };

// Feeds the signal through in whole blocks and times each call by the steady clock, so the figures
// are wall time and include any preemption. A remainder shorter than one block is not processed.
// The signal needs at least one channel.
Timing runOnce (LumethProcessor& p, const std::vector<std::vector<float>>& signal, int block)
{
    const int channels = (int) signal.size();
    const int n = (int) signal[0].size();
    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;
    double total = 0.0, worst = 0.0;
    std::vector<double> times;
    // Reserved up front so that the vector does not reallocate between timed blocks.
    times.reserve ((size_t) (n / block + 1));
    for (int pos = 0; pos + block <= n; pos += block)
    {
        // processBlock works in place, so the input is copied in afresh for each block, before the
        // clock starts.
        for (int c = 0; c < channels; ++c)
            std::memcpy (buffer.getWritePointer (c), signal[(size_t) c].data() + pos, sizeof (float) * (size_t) block);
        const auto t0 = Clock::now();
        p.processBlock (buffer, midi);
        const double dt = std::chrono::duration<double> (Clock::now() - t0).count();
        total += dt;
        worst = std::max (worst, dt);
        times.push_back (dt);
    }
    // Only the element at this rank has to be in its sorted place, so a full sort is not needed.
    // With 1000 blocks the index is 990, leaving 9 times ranked above it. With no blocks the
    // iterator equals end() and is not dereferenced.
    const auto at = times.begin() + (std::ptrdiff_t) (times.size() * 99 / 100);
    std::nth_element (times.begin(), at, times.end());
    return { total, worst, times.empty() ? 0.0 : *at };
}
} // namespace

int main (int argc, char** argv)
{
    // Declared first so that JUCE stays initialised until after the processors made below are
    // destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    const auto opt = parse (argc, argv);
    const char* toneNames[] = { "haze", "prism", "pool" };

    std::printf ("%-4s %-5s %-6s %6s %3s %9s %9s %9s %9s %9s\n", "key", "tone", "params", "rate", "ch",
                 "rtf", "worst64", "worst128", "worst256", "p99-64");

    for (bool key : opt.keyModes)
        for (bool hot : opt.hot)
            for (int tone : opt.tones)
                for (int rate : opt.rates)
                    for (int ch : opt.channels)
                    {
                        const auto signal = musicLikeSignal (ch, rate, opt.seconds);
                        // Taken from the real sample count, since the length was truncated to
                        // whole samples.
                        const double audioSeconds = (double) signal[0].size() / rate;

                        // Real-time factor: median over the runs, 512-sample blocks.
                        std::vector<double> rtf;
                        for (int r = 0; r < opt.runs; ++r)
                        {
                            auto p = makeProcessor (rate, ch, key, hot, tone, 512);
                            // Audio time over processing time, so higher is faster: 30 s of audio
                            // handled in 0.5 s gives 60.
                            rtf.push_back (audioSeconds / runOnce (*p, signal, 512).seconds);
                        }
                        std::sort (rtf.begin(), rtf.end());

                        // Worst block at small block sizes, as a fraction of its period.
                        double worst[3] {}, percentile99 = 0.0;
                        const int blocks[] = { 64, 128, 256 };
                        for (int b = 0; b < 3; ++b)
                        {
                            auto p = makeProcessor (rate, ch, key, hot, tone, blocks[b]);
                            const auto t = runOnce (*p, signal, blocks[b]);
                            // The time one block may take before the next is due: 64 samples at
                            // 48000 Hz last 1.33 ms, so a block that took 0.2 ms is reported as
                            // 15%.
                            const double period = blocks[b] / (double) rate;
                            worst[b] = t.worstBlock / period;
                            if (b == 0)
                                percentile99 = t.percentile99 / period;
                        }

                        std::printf ("%-4s %-5s %-6s %6d %3d %9.1f %8.1f%% %8.1f%% %8.1f%% %8.1f%%\n",
                                     key ? "on" : "off", toneNames[tone], hot ? "hot" : "def", rate, ch,
                                     rtf[rtf.size() / 2], 100 * worst[0], 100 * worst[1], 100 * worst[2],
                                     100 * percentile99);
                        // Shows each row as soon as it is finished, even when the output goes to a
                        // pipe or a file.
                        std::fflush (stdout);
                    }
    return 0;
}
