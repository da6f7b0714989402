#include "Fft.h"

#include <juce_dsp/juce_dsp.h>

#include <fftw3.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace lumeth::dsp
{

namespace
{
    // FFTW's planner is not thread-safe; plans are only made and destroyed here.
    std::mutex& plannerLock()
    {
        static std::mutex m;
        return m;
    }

    struct FftwFree
    {
        void operator() (void* p) const noexcept { fftwf_free (p); }
    };
}

// The complex transforms go through the framework's FFT (on FFTW), from one
// array to another, which allocates nothing. Its real transforms only run in
// place, and FFTW then allocates a scratch buffer on every call: the real
// transforms therefore use plans of their own, out of place between two
// buffers made once here, and copy in and out of the caller's buffer.
// The framework normalises its complex inverse by 1/n; the real inverse is
// scaled here to the same convention.
struct Fft::Impl
{
    explicit Impl (int order)
        : fft (order), n (1 << order),
          time (static_cast<float*> (fftwf_malloc (sizeof (float) * (size_t) n))),
          bins (static_cast<fftwf_complex*> (fftwf_malloc (sizeof (fftwf_complex) * (size_t) (n / 2 + 1))))
    {
        std::lock_guard<std::mutex> lock (plannerLock());
        forward = fftwf_plan_dft_r2c_1d (n, time.get(), bins.get(), FFTW_MEASURE);
        inverse = fftwf_plan_dft_c2r_1d (n, bins.get(), time.get(), FFTW_MEASURE);
    }

    ~Impl()
    {
        std::lock_guard<std::mutex> lock (plannerLock());
        fftwf_destroy_plan (forward);
        fftwf_destroy_plan (inverse);
    }

    juce::dsp::FFT fft;
    const int n;
    std::unique_ptr<float, FftwFree> time;
    std::unique_ptr<fftwf_complex, FftwFree> bins;
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
};

Fft::Fft (int fftOrder)
    : order (fftOrder), size (1 << fftOrder), impl (std::make_unique<Impl> (fftOrder))
{
}

Fft::~Fft() = default;

void Fft::forwardReal (float* data) const noexcept
{
    std::copy (data, data + size, impl->time.get());
    fftwf_execute (impl->forward);
    const auto* b = reinterpret_cast<const float*> (impl->bins.get());
    std::copy (b, b + size + 2, data);
}

void Fft::inverseReal (float* data) const noexcept
{
    auto* b = reinterpret_cast<float*> (impl->bins.get());
    std::copy (data, data + size + 2, b);
    fftwf_execute (impl->inverse);
    const float scale = 1.0f / (float) size;
    const float* t = impl->time.get();
    for (int i = 0; i < size; ++i)
        data[i] = t[i] * scale;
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
