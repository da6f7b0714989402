#pragma once

#include <complex>
#include <memory>

namespace lumeth::dsp
{

// The engine's transform, on FFTW, behind a plain C++ interface. Conventions (size n = 2^order):
// - forwardReal: unnormalised; only the non-negative frequencies are computed;
// - inverseReal, inverseComplex: normalised by 1/n, so forward then inverse is
//   the identity;
// - forwardComplex: unnormalised.
// The plans are made once, at construction (never on the audio thread); the
// transforms allocate nothing.
class Fft
{
public:
    explicit Fft (int order);
    ~Fft();

    Fft (const Fft&) = delete;
    Fft& operator= (const Fft&) = delete;

    int getOrder() const noexcept { return order; }
    int getSize() const noexcept { return size; }

    // In place on 2n floats: reads n real samples from data[0..n-1] and writes
    // bins 0..n/2 as interleaved (re, im) pairs into data[0..n+1]. The rest of
    // the buffer is scratch.
    void forwardReal (float* data) const noexcept;

    // In place on 2n floats: reads bins 0..n/2 as interleaved (re, im) pairs
    // and writes n real samples into data[0..n-1], scaled by 1/n. The rest of
    // the buffer is scratch.
    void inverseReal (float* data) const noexcept;

    // n complex values from in to out (distinct arrays).
    void forwardComplex (const std::complex<float>* in, std::complex<float>* out) const noexcept;
    void inverseComplex (const std::complex<float>* in, std::complex<float>* out) const noexcept;

private:
    struct Impl;

    const int order;
    const int size;
    std::unique_ptr<Impl> impl;
};

} // namespace lumeth::dsp
