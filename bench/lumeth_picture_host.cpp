// A measuring VST3 host for the plug-in's window: loads a built bundle the
// way a host does, opens its editors on the desktop and reports what the
// picture costs the process around it.
//
//   lumeth_picture_host BUNDLE [--seconds S] [--warmup S] [--repaint-ms MS]
//                              [--windows N] [--close-after-ms MS] [--device silent|system]
//   lumeth_picture_host --watch X,Y,W,H [--seconds S] [--count-from S]
//                                       [--stop-pid PID --stop-at S --stop-for S]
//   lumeth_picture_host --dump FILE.ppm
//
// --windows 0 loads one instance and opens no window: the machine's own
// figures, to set beside the others.
// While the windows are open, a normal-priority thread processes 256-sample
// blocks at 48 kHz, each started by the clock at its period; a block counts as
// late when it ends after the next one is due. A 5 ms timer on the message
// thread measures the longest gap between its callbacks and, with
// --repaint-ms, asks every widget of the stage to repaint that often.
// --close-after-ms opens the second window, waits --warmup seconds for it to
// render, opens the first and closes it that long after (the crash trials);
// the process then exits 0 unless it crashed. Set LUMETH_DEMO=1 and LUMETH_SCALE for a scale.
// --device plays the first instance on an audio device instead, as the
// standalone program does: its silent device, or the system's default
// (which, with ALSA's null device, never blocks). Each run reports the audio
// thread's CPU share and its speed: the audio played against the wall time.
// --watch opens no plug-in: it watches that region of the display and reports
// the pictures drawn there (see PictureWatch.h), optionally stopping and
// continuing a process meanwhile; --dump writes the screen once, to find the
// region.

#include <juce_audio_processors/juce_audio_processors.h>

#include "PictureWatch.h"
#include "SilentDevice.h"
#include "X11Threads.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

struct Options
{
    juce::String bundle;
    double seconds = 20.0;
    double warmup = 4.0;
    int repaintMs = 0;
    int windows = 1;
    int closeAfterMs = -1;
    juce::String device;   // empty: the clocked thread
    lumeth::bench::WatchOptions watch;
    bool watching = false;
};

double cpuSeconds()
{
    rusage u {};
    getrusage (RUSAGE_SELF, &u);
    return (double) u.ru_utime.tv_sec + 1e-6 * (double) u.ru_utime.tv_usec
           + (double) u.ru_stime.tv_sec + 1e-6 * (double) u.ru_stime.tv_usec;
}

double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

// The CPU time of a thread that called `mark` once.
class ThreadCpu
{
public:
    void mark() noexcept
    {
        if (! marked.load() && pthread_getcpuclockid (pthread_self(), &id) == 0)
            marked = true;
    }
    double seconds() const
    {
        timespec t {};
        if (! marked.load() || clock_gettime (id, &t) != 0)
            return 0.0;
        return (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
    }

private:
    clockid_t id {};
    std::atomic<bool> marked { false };
};

// What the audio thread did between resetCounts and now.
struct AudioFigures
{
    double cpuShare = 0.0;   // of one core
    double speed = 0.0;      // audio played / wall time
};

void pumpFor (double ms)
{
    const double end = nowMs() + ms;
    while (nowMs() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

// Blocks started by the clock, as an audio device would call them.
class ClockedAudio
{
public:
    explicit ClockedAudio (juce::AudioPluginInstance& p) : plugin (p) {}
    ~ClockedAudio() { stop(); }

    void start()
    {
        running = true;
        worker = std::thread ([this] { run(); });
    }

    void stop()
    {
        running = false;
        if (worker.joinable())
            worker.join();
    }

    void resetCounts()
    {
        counting = true; late = 0; blocks = 0; worstMs = 0.0;
        cpu0 = threadCpu.seconds(); wall0 = nowMs();
    }
    AudioFigures figures() const
    {
        const double wall = (nowMs() - wall0) / 1000.0;
        return { (threadCpu.seconds() - cpu0) / wall, blocks.load() * (double) blockSize / sampleRate / wall };
    }
    int lateBlocks() const { return late.load(); }
    int blockCount() const { return blocks.load(); }
    double worstBlockMs() const { return worstMs.load(); }

private:
    void run()
    {
        using clock = std::chrono::steady_clock;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random noise (7);
        const auto period = std::chrono::duration<double> ((double) blockSize / sampleRate);
        const auto origin = clock::now();
        double phase = 0.0;
        threadCpu.mark();
        for (long k = 0; running; ++k)
        {
            const auto due = origin + std::chrono::duration_cast<clock::duration> (period * (double) k);
            std::this_thread::sleep_until (due);
            for (int i = 0; i < blockSize; ++i)
            {
                const float s = 0.3f * (float) std::sin (phase) + 0.05f * (noise.nextFloat() - 0.5f);
                phase += 2.0 * juce::MathConstants<double>::pi * 220.0 / sampleRate;
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, s);
            }
            plugin.processBlock (buffer, midi);
            const auto done = clock::now();
            if (! counting)
                continue;
            const double took = std::chrono::duration<double, std::milli> (done - due).count();
            ++blocks;
            if (done > due + std::chrono::duration_cast<clock::duration> (period))
                ++late;
            if (took > worstMs.load())
                worstMs = took;
        }
    }

    juce::AudioPluginInstance& plugin;
    std::thread worker;
    std::atomic<bool> running { false }, counting { false };
    std::atomic<int> late { 0 }, blocks { 0 };
    std::atomic<double> worstMs { 0.0 };
    ThreadCpu threadCpu;
    double cpu0 = 0.0, wall0 = 0.0;
};

// The first instance played on an audio device, as the standalone program
// plays its processor: a device manager and a processor player.
class DeviceAudio final : private juce::AudioIODeviceCallback
{
public:
    DeviceAudio (juce::AudioPluginInstance& p, const juce::String& kind) : plugin (p)
    {
        if (kind == "silent")
        {
            devices.addAudioDeviceType (std::make_unique<lumeth::standalone::SilentDeviceType>());
            devices.setCurrentAudioDeviceType (lumeth::standalone::SilentDeviceType::typeName, true);
        }
        else
            devices.initialiseWithDefaultDevices (0, 2);
    }
    ~DeviceAudio() override { stop(); }

    bool start()
    {
        auto* device = devices.getCurrentAudioDevice();
        if (device == nullptr)
            return false;
        std::printf ("device %s / %s %.0f Hz %d\n", device->getTypeName().toRawUTF8(), device->getName().toRawUTF8(),
                     device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples());
        player.setProcessor (&plugin);
        devices.addAudioCallback (this);
        return true;
    }
    void stop()
    {
        devices.removeAudioCallback (this);
        player.setProcessor (nullptr);
    }
    void resetCounts() { samples = 0; cpu0 = threadCpu.seconds(); wall0 = nowMs(); }
    AudioFigures figures() const
    {
        const double wall = (nowMs() - wall0) / 1000.0;
        const double rate = rateInUse.load() > 0.0 ? rateInUse.load() : sampleRate;
        return { (threadCpu.seconds() - cpu0) / wall, (double) samples.load() / rate / wall };
    }

private:
    void audioDeviceIOCallbackWithContext (const float* const* in, int numIn, float* const* out, int numOut,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override
    {
        threadCpu.mark();
        player.audioDeviceIOCallbackWithContext (in, numIn, out, numOut, numSamples, context);
        samples += numSamples;
    }
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        rateInUse = device->getCurrentSampleRate();
        player.audioDeviceAboutToStart (device);
    }
    void audioDeviceStopped() override { player.audioDeviceStopped(); }

    juce::AudioPluginInstance& plugin;
    juce::AudioDeviceManager devices;
    juce::AudioProcessorPlayer player;
    ThreadCpu threadCpu;
    std::atomic<long long> samples { 0 };
    std::atomic<double> rateInUse { 0.0 };
    double cpu0 = 0.0, wall0 = 0.0;
};

// The message thread's pulse; optionally repaints the stage's widgets.
class Pulse : private juce::Timer
{
public:
    Pulse (std::vector<juce::Component*> w, int repaintEveryMs) : widgets (std::move (w)), repaintMs (repaintEveryMs)
    {
        gaps.reserve (100000);
        startTimer (5);
    }
    ~Pulse() override { stopTimer(); }

    void resetCounts() { gaps.clear(); last = 0.0; }
    const std::vector<double>& gapsMs() const { return gaps; }

private:
    void timerCallback() override
    {
        const double now = nowMs();
        if (last > 0.0)
            gaps.push_back (now - last);
        last = now;
        if (repaintMs > 0 && now - lastRepaint >= repaintMs)
        {
            lastRepaint = now;
            for (auto* c : widgets)
                c->repaint();
        }
    }

    std::vector<juce::Component*> widgets;
    int repaintMs;
    double last = 0.0, lastRepaint = 0.0;
    std::vector<double> gaps;
};

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormatManager& formats, const juce::String& path)
{
    juce::OwnedArray<juce::PluginDescription> found;
    formats.getFormat (0)->findAllTypesForFile (found, path);
    if (found.isEmpty())
        return nullptr;
    juce::String error;
    auto instance = formats.createPluginInstance (*found[0], sampleRate, blockSize, error);
    if (instance == nullptr)
        return nullptr;
    instance->enableAllBuses();
    instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}

juce::AudioProcessorEditor* show (juce::AudioPluginInstance& instance, int index)
{
    auto* editor = instance.createEditorIfNeeded();
    if (editor == nullptr)
        return nullptr;
    editor->setTopLeftPosition (40 + 60 * index, 40 + 40 * index);
    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible (true);
    return editor;
}

int run (const Options& o)
{
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());

    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    std::vector<std::unique_ptr<juce::AudioProcessorEditor>> editors;
    for (int i = 0; i < std::max (1, o.windows); ++i)
    {
        auto instance = load (formats, o.bundle);
        if (instance == nullptr)
        {
            std::fprintf (stderr, "cannot load %s\n", o.bundle.toRawUTF8());
            return 2;
        }
        instances.push_back (std::move (instance));
    }
    if (o.closeAfterMs >= 0)
    {
        // The second window first, rendering by the time the first opens.
        editors.resize ((size_t) o.windows);
        for (int i = o.windows - 1; i >= 1; --i)
            editors[(size_t) i].reset (show (*instances[(size_t) i], i));
        pumpFor (o.warmup * 1000.0);
        editors.front().reset (show (*instances.front(), 0));
        pumpFor (o.closeAfterMs);
        editors.front().reset();
        pumpFor (1500.0);
        editors.clear();
        pumpFor (100.0);
        std::printf ("closed after %d ms\n", o.closeAfterMs);
        return 0;
    }

    for (int i = 0; i < o.windows; ++i)
        editors.emplace_back (show (*instances[(size_t) i], i));

    std::vector<juce::Component*> widgets;
    for (auto& e : editors)
        if (auto* stage = e->getChildComponent (0))
            for (auto* w : stage->getChildren())
                widgets.push_back (w);

    ClockedAudio audio (*instances.front());
    std::unique_ptr<DeviceAudio> device;
    if (o.device.isNotEmpty())
    {
        instances.front()->releaseResources();
        device = std::make_unique<DeviceAudio> (*instances.front(), o.device);
        if (! device->start())
        {
            std::fprintf (stderr, "no %s audio device opened\n", o.device.toRawUTF8());
            return 3;
        }
    }
    else
        audio.start();
    Pulse pulse (widgets, o.repaintMs);
    pumpFor (o.warmup * 1000.0);

    audio.resetCounts();
    if (device != nullptr)
        device->resetCounts();
    pulse.resetCounts();
    const double cpu0 = cpuSeconds(), wall0 = nowMs();
    pumpFor (o.seconds * 1000.0);
    const double cores = (cpuSeconds() - cpu0) / ((nowMs() - wall0) / 1000.0);
    const AudioFigures played = device != nullptr ? device->figures() : audio.figures();
    audio.stop();
    device.reset();

    auto gaps = pulse.gapsMs();
    std::sort (gaps.begin(), gaps.end());
    const double maxGap = gaps.empty() ? 0.0 : gaps.back();
    const double p99 = gaps.empty() ? 0.0 : gaps[(size_t) (0.99 * (double) (gaps.size() - 1))];
    std::printf ("cores %.2f late %d/%d worst_block_ms %.1f gap_max_ms %.1f gap_p99_ms %.1f audio_cpu_pct %.1f"
                 " speed %.4f\n", cores, audio.lateBlocks(), audio.blockCount(), audio.worstBlockMs(), maxGap, p99,
                 100.0 * played.cpuShare, played.speed);

    editors.clear();
    pumpFor (100.0);
    for (auto& i : instances)
        i->releaseResources();
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    lumeth::test::initialiseX11Threads();
    Options o;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String a (argv[i]);
        const bool hasValue = i + 1 < argc;
        if (a == "--seconds" && hasValue) o.seconds = juce::String (argv[++i]).getDoubleValue();
        else if (a == "--warmup" && hasValue) o.warmup = juce::String (argv[++i]).getDoubleValue();
        else if (a == "--repaint-ms" && hasValue) o.repaintMs = juce::String (argv[++i]).getIntValue();
        else if (a == "--windows" && hasValue) o.windows = std::max (0, juce::String (argv[++i]).getIntValue());
        else if (a == "--close-after-ms" && hasValue) o.closeAfterMs = juce::String (argv[++i]).getIntValue();
        else if (a == "--device" && hasValue) o.device = argv[++i];
        else if (a == "--watch" && hasValue)
        {
            juce::StringArray r;
            r.addTokens (argv[++i], ",", {});
            if (r.size() == 4)
            {
                o.watch.x = r[0].getIntValue();
                o.watch.y = r[1].getIntValue();
                o.watch.width = r[2].getIntValue();
                o.watch.height = r[3].getIntValue();
            }
            o.watching = true;
        }
        else if (a == "--stop-pid" && hasValue) o.watch.stopPid = juce::String (argv[++i]).getIntValue();
        else if (a == "--stop-at" && hasValue) o.watch.stopAt = juce::String (argv[++i]).getDoubleValue();
        else if (a == "--count-from" && hasValue) o.watch.countFrom = juce::String (argv[++i]).getDoubleValue();
        else if (a == "--stop-for" && hasValue) o.watch.stopFor = juce::String (argv[++i]).getDoubleValue();
        else if (a == "--dump" && hasValue) { o.watch.dumpPath = argv[++i]; o.watching = true; }
        else o.bundle = a;
    }
    if (o.watching)
    {
        o.watch.seconds = o.seconds;
        return lumeth::bench::watchPicture (o.watch);
    }
    if (o.bundle.isEmpty())
    {
        std::fprintf (stderr, "usage: lumeth_picture_host BUNDLE [--seconds S] [--warmup S] [--repaint-ms MS]"
                              " [--windows N] [--close-after-ms MS] [--device silent|system]\n"
                              "       lumeth_picture_host --watch X,Y,W,H [--seconds S] [--count-from S]"
                              " [--stop-pid PID --stop-at S --stop-for S]\n"
                              "       lumeth_picture_host --dump FILE.ppm\n");
        return 2;
    }
    if (o.closeAfterMs >= 0)
        o.windows = std::max (o.windows, 2);

    // Like a host: Xlib errors (a bare Xvfb has no window manager) are not fatal.
    if (void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
        if (auto set = (int (*(*) (int (*) (void*, void*))) (void*, void*)) dlsym (x11, "XSetErrorHandler"))
            set ([] (void*, void*) { return 0; });

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        result = run (o);
    }
    return result;
}
