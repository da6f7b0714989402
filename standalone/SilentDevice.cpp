/*
 * Runs an audio callback on a thread paced by a clock and drops what it writes. open() settles the
 * rate, block size and buffer, and start() hands the callback to the thread. There run() asks a
 * BlockSchedule whether a block is due and otherwise sleeps until the next one. stop() joins the
 * thread before letting go of the callback.
 */
#include "SilentDevice.h"

#include "BlockSchedule.h"

#include <cmath>

namespace lumeth::standalone
{

namespace
{
class SystemClock final : public DeviceClock
{
public:
    double nowSeconds() override { return juce::Time::getMillisecondCounterHiRes() * 0.001; }

    void waitUntil (double seconds, juce::Thread& waiting) override
    {
        // Whole milliseconds, rounded up: never before the block is due.
        const double ms = std::ceil ((seconds - nowSeconds()) * 1000.0);
        // Capped at one second, so a far-off time returns early and run() has to ask again; 10.2
        // ms left becomes an 11 ms wait.
        if (ms > 0.0)
            waiting.wait ((int) juce::jmin (ms, 1000.0));
    }
};
} // namespace

std::unique_ptr<DeviceClock> DeviceClock::system() { return std::make_unique<SystemClock>(); }

SilentDevice::SilentDevice (const juce::String& deviceName, const juce::String& type, std::unique_ptr<DeviceClock> c)
    : juce::AudioIODevice (deviceName, type), juce::Thread ("silent audio"), clock (std::move (c))
{
}

// Ends the thread while the members run() reads still exist.
SilentDevice::~SilentDevice() { close(); }

juce::StringArray SilentDevice::getOutputChannelNames() { return { "Left", "Right" }; }

juce::Array<double> SilentDevice::getAvailableSampleRates() { return { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 }; }

juce::Array<int> SilentDevice::getAvailableBufferSizes() { return { 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192 }; }

juce::String SilentDevice::open (const juce::BigInteger&, const juce::BigInteger& outputs, double sampleRate, int bufferSize)
{
    // run() reads the rate, block size and buffer without a lock, so its thread must be gone
    // before they change.
    close();
    // An unlisted value falls back without an error: 50000 Hz opens at 48000 and still returns an
    // empty string.
    rate = getAvailableSampleRates().contains (sampleRate) ? sampleRate : defaultSampleRate;
    blockSize = getAvailableBufferSizes().contains (bufferSize) ? bufferSize : defaultBlockSize;
    activeOutputs.clear();
    for (int channel = 0; channel < outputChannels; ++channel)
        activeOutputs.setBit (channel, outputs[channel]);
    output.setSize (outputChannels, blockSize);
    opened = true;
    return {};
}

void SilentDevice::close()
{
    stop();
    opened = false;
}

void SilentDevice::start (juce::AudioIODeviceCallback* newCallback)
{
    if (newCallback == nullptr || ! opened)
        return;
    stop();
    newCallback->audioDeviceAboutToStart (this);
    // Set once the callback has prepared and before the thread starts, since run() uses it without
    // a null check.
    callback = newCallback;
    startThread (juce::Thread::Priority::high);
}

void SilentDevice::stop()
{
    if (callback == nullptr)
        return;
    signalThreadShouldExit();
    // Wakes a thread sleeping in waitUntil(), which could otherwise delay the join by up to a
    // second.
    notify();
    stopThread (-1);   // a block ends soon: the callback is free once this returns
    auto* old = callback;
    // Cleared first, so isPlaying() is already false inside audioDeviceStopped().
    callback = nullptr;
    old->audioDeviceStopped();
}

bool SilentDevice::isPlaying() { return callback != nullptr; }

void SilentDevice::run()
{
    BlockSchedule schedule ((double) blockSize / rate, clock->nowSeconds());
    float* const* outputs = output.getArrayOfWritePointers();
    const float* const noInputs[1] {};
    const juce::AudioIODeviceCallbackContext context;
    while (! threadShouldExit())
    {
        if (schedule.takeBlock (clock->nowSeconds()))
            callback->audioDeviceIOCallbackWithContext (noInputs, 0, outputs, outputChannels, blockSize, context);
        else
            clock->waitUntil (schedule.nextDue(), *this);
    }
}

SilentDeviceType::SilentDeviceType() : juce::AudioIODeviceType (typeName) {}

juce::StringArray SilentDeviceType::getDeviceNames (bool wantInputNames) const
{
    if (wantInputNames)
        return {};
    return { deviceName };
}

int SilentDeviceType::getDefaultDeviceIndex (bool forInput) const { return forInput ? -1 : 0; }

int SilentDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    return ! asInput && dynamic_cast<SilentDevice*> (device) != nullptr ? 0 : -1;
}

juce::AudioIODevice* SilentDeviceType::createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName)
{
    // Two empty names ask for the default device; an empty output name beside a named input gets
    // null.
    if (outputDeviceName != deviceName && ! (outputDeviceName.isEmpty() && inputDeviceName.isEmpty()))
        return nullptr;
    return new SilentDevice (deviceName, typeName, DeviceClock::system());
}

} // namespace lumeth::standalone
