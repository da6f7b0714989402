// The silent device: its blocks come by its clock, one a period, never
// sooner; a short hold is caught up, a stall is not followed by a burst.
// The clock here is the test's own: waiting moves it on, and a block can
// hold it (a slow block, a stopped process).

#include "SilentDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using lumeth::standalone::DeviceClock;
using lumeth::standalone::SilentDevice;
using lumeth::standalone::SilentDeviceType;

namespace
{
constexpr double start = 100.0;
constexpr double period = 512.0 / 48000.0;   // 10.667 ms

// Waiting wakes every 4 ms at the latest, before the time waited for as a
// coarse timer would, and at that time plus a wake-up delay.
struct ScriptedClock final : DeviceClock
{
    static constexpr double wakeStep = 0.004;
    double now = start, wakeDelay = 0.0;

    double nowSeconds() override { return now; }
    void waitUntil (double seconds, juce::Thread&) override
    {
        now = seconds - now > wakeStep ? now + wakeStep : std::max (now, seconds) + wakeDelay;
    }
};

// Records each block's time; the block numbered holdAt moves the clock on by
// holdSeconds while it runs.
struct BlockLog final : juce::AudioIODeviceCallback
{
    ScriptedClock& clock;
    int wanted, holdAt;
    double holdSeconds;
    std::vector<double> times;
    std::atomic<int> count { 0 };
    int channels = 0, samples = 0;
    bool started = false, stopped = false;

    BlockLog (ScriptedClock& c, int blocks, int hold, double holdFor)
        : clock (c), wanted (blocks), holdAt (hold), holdSeconds (holdFor)
    {
        times.reserve ((size_t) blocks);
    }

    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* out, int numOut, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        if (count.load() >= wanted)
            return;
        times.push_back (clock.now);
        channels = numOut;
        samples = numSamples;
        for (int c = 0; c < numOut; ++c)
            out[c][numSamples - 1] = 1.0f;   // the buffers are the block's whole length
        if ((int) times.size() - 1 == holdAt)
            clock.now += holdSeconds;
        ++count;
    }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override { started = true; }
    void audioDeviceStopped() override { stopped = true; }
};

bool waitFor (const std::atomic<int>& count, int n)
{
    for (int i = 0; i < 10000 && count.load() < n; ++i)
        juce::Thread::sleep (1);
    return count.load() >= n;
}
} // namespace

// Expected block times by hand, as offsets from the start, P = 10.667 ms.
// A hold of 25 ms in block 10 makes block 11 (due at 11P) 14.3 ms late,
// within the 21.3 ms (2P) that is caught up: 11 and 12 run at 10P + 25 ms
// and 13 is back at 13P. A 60 s stall in block 10 leaves block 11 a minute
// late: it runs at 10P + 60 s, alone, and the period counts from there.
TEST (SilentDevice, BlocksComeAtThePeriodNeverSooner)
{
    const struct
    {
        const char* name;
        double wakeDelay;
        int holdAt;
        double holdSeconds;
        std::vector<std::pair<int, double>> expected;   // block, offset from start
    } cases[] {
        { "steady", 0.0, -1, 0.0, { { 0, 0.0 }, { 1, period }, { 10, 10 * period }, { 199, 199 * period } } },
        { "late wake-ups", 0.003, -1, 0.0, { { 0, 0.0 }, { 1, period + 0.003 }, { 199, 199 * period + 0.003 } } },
        { "a short hold caught up", 0.0, 10, 0.025,
          { { 10, 10 * period }, { 11, 10 * period + 0.025 }, { 12, 10 * period + 0.025 }, { 13, 13 * period },
            { 199, 199 * period } } },
        { "a stall", 0.0, 10, 60.0,
          { { 10, 10 * period }, { 11, 10 * period + 60.0 }, { 12, 11 * period + 60.0 }, { 199, 198 * period + 60.0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto clock = std::make_unique<ScriptedClock>();
        clock->wakeDelay = c.wakeDelay;
        auto& clockRef = *clock;
        BlockLog log (clockRef, 200, c.holdAt, c.holdSeconds);
        SilentDevice device (SilentDeviceType::deviceName, SilentDeviceType::typeName, std::move (clock));
        ASSERT_EQ (device.open ({}, 3, 48000.0, 512), "");
        device.start (&log);
        ASSERT_TRUE (waitFor (log.count, 200));
        device.close();

        EXPECT_TRUE (log.started);
        EXPECT_TRUE (log.stopped);
        EXPECT_EQ (log.channels, 2);
        EXPECT_EQ (log.samples, 512);
        for (const auto& [block, offset] : c.expected)
            EXPECT_NEAR (log.times[(size_t) block] - start, offset, 1e-9) << "block " << block;

        // Never more blocks than the clock's time allows since the last restart.
        double origin = start;
        int first = 0;
        for (size_t k = 1; k < log.times.size(); ++k)
        {
            if (log.times[k] - log.times[k - 1] > 1.0)
                origin = log.times[k], first = (int) k;   // the stall's restart
            EXPECT_GE (log.times[k] - origin, (double) ((int) k - first) * period - 1e-9)
                << "block " << k << " ran sooner than the period allows";
            EXPECT_GE (log.times[k], log.times[k - 1]);
        }
    }
}

TEST (SilentDevice, NoBlockReachesACallbackAfterItStopped)
{
    auto clock = std::make_unique<ScriptedClock>();
    auto& clockRef = *clock;
    BlockLog log (clockRef, 1 << 30, -1, 0.0);
    SilentDevice device (SilentDeviceType::deviceName, SilentDeviceType::typeName, std::move (clock));
    ASSERT_EQ (device.open ({}, 3, 44100.0, 256), "");
    EXPECT_EQ (device.getCurrentSampleRate(), 44100.0);
    EXPECT_EQ (device.getCurrentBufferSizeSamples(), 256);
    EXPECT_FALSE (device.isPlaying());
    EXPECT_EQ (log.count.load(), 0) << "a block before start";

    device.start (&log);
    ASSERT_TRUE (waitFor (log.count, 50));
    device.stop();
    EXPECT_TRUE (log.stopped);
    EXPECT_FALSE (device.isPlaying());
    const int blocks = log.count.load();
    juce::Thread::sleep (50);   // the clock races on while anything still runs
    EXPECT_EQ (log.count.load(), blocks);
    device.close();
}

// A device manager lists the silent type beside the system's and opens its
// one device at 48 kHz, 512 samples, two outputs, on the system's clock.
TEST (SilentDevice, ADeviceManagerOpensItLikeAnyOther)
{
    juce::AudioDeviceManager devices;
    devices.addAudioDeviceType (std::make_unique<SilentDeviceType>());
    devices.setCurrentAudioDeviceType (SilentDeviceType::typeName, true);
    auto* device = devices.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getName(), SilentDeviceType::deviceName);
    EXPECT_EQ (device->getTypeName(), SilentDeviceType::typeName);
    EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 512);
    EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 2);
    EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 0);

    ScriptedClock unused;
    BlockLog log (unused, 3, -1, 0.0);
    devices.addAudioCallback (&log);
    EXPECT_TRUE (waitFor (log.count, 3)) << "no block came";
    devices.removeAudioCallback (&log);
    EXPECT_EQ (log.samples, 512);
    EXPECT_EQ (log.channels, 2);
}
