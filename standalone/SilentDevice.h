#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace lumeth::standalone
{

// The clock a silent device keeps its blocks to; a test gives one it drives.
class DeviceClock
{
public:
    virtual ~DeviceClock() = default;
    virtual double nowSeconds() = 0;
    // Returns at the given time at the earliest, or sooner once the thread
    // is told to stop.
    virtual void waitUntil (double seconds, juce::Thread& waiting) = 0;

    // The system's clock.
    static std::unique_ptr<DeviceClock> system();
};

// An audio device that plays into nothing: two output channels, no input, and
// from start to stop a thread of its own that calls the callback once a block
// period by its clock. It lets the standalone program run its processor
// without a sound card.
class SilentDevice final : public juce::AudioIODevice, private juce::Thread
{
public:
    static constexpr double defaultSampleRate = 48000.0;
    static constexpr int defaultBlockSize = 512;
    static constexpr int outputChannels = 2;

    SilentDevice (const juce::String& deviceName, const juce::String& typeName, std::unique_ptr<DeviceClock>);
    ~SilentDevice() override;

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override { return defaultBlockSize; }

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                       double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback*) override;
    void stop() override;
    bool isPlaying() override;
    juce::String getLastError() override { return {}; }

    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    void run() override;

    std::unique_ptr<DeviceClock> clock;
    double rate = defaultSampleRate;
    int blockSize = defaultBlockSize;
    bool opened = false;
    juce::BigInteger activeOutputs;
    juce::AudioBuffer<float> output;
    // Set while the thread runs: it starts with the callback and is gone
    // before stop() returns, so it reads the callback without a lock.
    juce::AudioIODeviceCallback* callback = nullptr;
};

// The device type that offers the silent device, listed in the audio
// settings beside the system's own.
class SilentDeviceType final : public juce::AudioIODeviceType
{
public:
    static constexpr const char* typeName = "Silent";
    static constexpr const char* deviceName = "Silent (no output)";

    SilentDeviceType();

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice*, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;
};

} // namespace lumeth::standalone
