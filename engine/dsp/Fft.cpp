#include "Fft.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace lumeth::dsp
{

// The framework's FFT already normalises both inverse transforms by 1/n and
// leaves the forward ones unscaled (FFTW and fallback engines alike), which
// are the conventions of this class: nothing is rescaled here.
struct Fft::Impl
{
    explicit Impl (int order) : fft (order) {}
    juce::dsp::FFT fft;
};

Fft::Fft (int fftOrder)
    : order (fftOrder), size (1 << fftOrder), impl (std::make_unique<Impl> (fftOrder))
{
}

Fft::~Fft() = default;

void Fft::forwardReal (float* data) const noexcept
{
    impl->fft.performRealOnlyForwardTransform (data, true);
}

void Fft::inverseReal (float* data) const noexcept
{
    impl->fft.performRealOnlyInverseTransform (data);
}

void Fft::forwardComplex (const std::complex<float>* in, std::complex<float>* out) const noexcept
{
    impl->fft.perform (in, out, false);
}

void Fft::inverseComplex (const std::complex<float>* in, std::complex<float>* out) const noexcept
{
    impl->fft.perform (in, out, true);
}

namespace
{
    // With only the non-negative frequencies requested, FFTW's real transform
    // writes bins 0..n/2 (n + 2 floats) and leaves the rest of the buffer as
    // it was; the fallback engine always computes and writes the full complex
    // spectrum (2n floats).
    bool realTransformRunsOnFftw()
    {
        constexpr int order = 4;
        constexpr int n = 1 << order;
        constexpr float marker = 1234.5f;

        juce::dsp::FFT fft (order);
        std::vector<float> buffer (2 * n, marker);
        for (int i = 0; i < n; ++i)
            buffer[(size_t) i] = i == 1 ? 1.0f : 0.0f;

        fft.performRealOnlyForwardTransform (buffer.data(), true);

        for (int i = n + 2; i < 2 * n; ++i)
            if (buffer[(size_t) i] != marker)
                return false;

        return true;
    }
}

const char* Fft::engineName()
{
    static const bool fftw = realTransformRunsOnFftw();
    return fftw ? "fftw" : "fallback";
}

} // namespace lumeth::dsp
