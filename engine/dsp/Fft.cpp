#include "Fft.h"

#include <fftw3.h>

#include <algorithm>
#include <mutex>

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

// Every transform runs on FFTW plans of our own, made once here for two
// aligned buffers of the instance, out of place: the framework's plans are
// for unaligned data (several times slower), and its in-place real
// transforms make FFTW allocate a scratch buffer on every call. The callers'
// data is copied in and out. The inverses are scaled by 1/n here.
//
// The plans are estimated, never measured: an estimated plan depends only on
// the size, so every process computes exactly the same values. A measured
// plan is picked by timing candidates, differs from run to run, and with it
// the last bits of the output (FFTW's algorithms round differently).
struct Fft::Impl
{
    explicit Impl (int order)
        : n (1 << order),
          time (static_cast<float*> (fftwf_malloc (sizeof (float) * (size_t) n))),
          bins (static_cast<fftwf_complex*> (fftwf_malloc (sizeof (fftwf_complex) * (size_t) (n / 2 + 1)))),
          complexIn (static_cast<fftwf_complex*> (fftwf_malloc (sizeof (fftwf_complex) * (size_t) n))),
          complexOut (static_cast<fftwf_complex*> (fftwf_malloc (sizeof (fftwf_complex) * (size_t) n)))
    {
        std::lock_guard<std::mutex> lock (plannerLock());
        forward = fftwf_plan_dft_r2c_1d (n, time.get(), bins.get(), FFTW_ESTIMATE);
        inverse = fftwf_plan_dft_c2r_1d (n, bins.get(), time.get(), FFTW_ESTIMATE);
        complexForward = fftwf_plan_dft_1d (n, complexIn.get(), complexOut.get(), FFTW_FORWARD, FFTW_ESTIMATE);
        complexInverse = fftwf_plan_dft_1d (n, complexIn.get(), complexOut.get(), FFTW_BACKWARD, FFTW_ESTIMATE);
    }

    ~Impl()
    {
        std::lock_guard<std::mutex> lock (plannerLock());
        for (auto plan : { forward, inverse, complexForward, complexInverse })
            fftwf_destroy_plan (plan);
    }

    const int n;
    std::unique_ptr<float, FftwFree> time;
    std::unique_ptr<fftwf_complex, FftwFree> bins;
    std::unique_ptr<fftwf_complex, FftwFree> complexIn, complexOut;
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
    fftwf_plan complexForward = nullptr;
    fftwf_plan complexInverse = nullptr;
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
    auto* a = reinterpret_cast<std::complex<float>*> (impl->complexIn.get());
    std::copy (in, in + size, a);
    fftwf_execute (impl->complexForward);
    const auto* b = reinterpret_cast<const std::complex<float>*> (impl->complexOut.get());
    std::copy (b, b + size, out);
}

void Fft::inverseComplex (const std::complex<float>* in, std::complex<float>* out) const noexcept
{
    auto* a = reinterpret_cast<std::complex<float>*> (impl->complexIn.get());
    std::copy (in, in + size, a);
    fftwf_execute (impl->complexInverse);
    const float scale = 1.0f / (float) size;
    const auto* b = reinterpret_cast<const float*> (impl->complexOut.get());
    auto* o = reinterpret_cast<float*> (out);
    for (int i = 0; i < 2 * size; ++i)
        o[i] = b[i] * scale;
}

} // namespace lumeth::dsp
