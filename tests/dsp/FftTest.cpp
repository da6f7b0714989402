/*
 * Pins down the sign, scaling and buffer layout of the real and complex transforms. The real ones
 * work in place on 2n floats, which hold either n samples or n/2 + 1 interleaved real and
 * imaginary pairs; the complex ones go from one array to another. Forward results are held against
 * closed-form spectra, the inverse against a flat spectrum, and the round trips tie the two
 * directions together.
 */
#include "Fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

using lumeth::dsp::Fft;

namespace
{
    // Steps the caller's state by a linear congruence that relies on unsigned wraparound, so a
    // given seed repeats the same sequence. With 32-bit unsigned, the top 24 bits fit a float
    // exactly and map to -1 up to just below 1.
    float noise (unsigned& state)
    {
        state = state * 1664525u + 1013904223u;
        return (float) (state >> 8) / 8388608.0f - 1.0f;
    }
}

TEST (Fft, RealForwardWritesOnlyTheNonNegativeBins)
{
    // Everything above bin n/2 is left alone.
    Fft fft (11);
    std::vector<float> buffer (4096, 7.0f);
    std::fill (buffer.begin(), buffer.begin() + 2048, 0.0f);
    buffer[3] = 1.0f;
    fft.forwardReal (buffer.data());
    // Order 11 gives n = 2048: bins 0..1024 fill floats 0..2049, so 2050 is the first that must
    // still hold 7.
    for (size_t i = 2050; i < buffer.size(); ++i)
        ASSERT_EQ (buffer[i], 7.0f) << i;
}

class FftOrders : public ::testing::TestWithParam<int> {};

TEST_P (FftOrders, ForwardOfImpulseIsUnscaled)
{
    const int order = GetParam();
    const int n = 1 << order;
    Fft fft (order);
    ASSERT_EQ (fft.getSize(), n);

    // An impulse at sample d has spectrum exp(-2 pi i k d / n), magnitude 1.
    const int d = 5;
    std::vector<float> buffer ((size_t) (2 * n), 0.0f);
    buffer[(size_t) d] = 1.0f;
    fft.forwardReal (buffer.data());

    for (int k = 0; k <= n / 2; ++k)
    {
        const double phase = -2.0 * M_PI * (double) k * d / n;
        EXPECT_NEAR (buffer[(size_t) (2 * k)], std::cos (phase), 1e-5) << k;
        EXPECT_NEAR (buffer[(size_t) (2 * k + 1)], std::sin (phase), 1e-5) << k;
    }

    std::vector<std::complex<float>> in ((size_t) n), out ((size_t) n);
    // An imaginary impulse has no conjugate-symmetric spectrum, so the upper half is tested in its
    // own right.
    in[(size_t) d] = { 0.0f, 2.0f };
    fft.forwardComplex (in.data(), out.data());
    for (int k = 0; k < n; k += 37)
    {
        const auto expected = std::complex<double> (0.0, 2.0) * std::polar (1.0, -2.0 * M_PI * k * d / n);
        EXPECT_NEAR (out[(size_t) k].real(), expected.real(), 1e-5) << k;
        EXPECT_NEAR (out[(size_t) k].imag(), expected.imag(), 1e-5) << k;
    }
}

TEST_P (FftOrders, RoundTripsAreIdentity)
{
    const int order = GetParam();
    const int n = 1 << order;
    Fft fft (order);
    unsigned seed = 12345u;

    std::vector<float> signal ((size_t) n);
    for (auto& x : signal)
        x = noise (seed);

    std::vector<float> buffer ((size_t) (2 * n), 0.0f);
    std::copy (signal.begin(), signal.end(), buffer.begin());
    fft.forwardReal (buffer.data());
    fft.inverseReal (buffer.data());
    for (int j = 0; j < n; ++j)
        ASSERT_NEAR (buffer[(size_t) j], signal[(size_t) j], 1e-5f) << j;

    std::vector<std::complex<float>> in ((size_t) n), spectrum ((size_t) n), back ((size_t) n);
    // Braces evaluate left to right, so the real part takes the earlier draw.
    for (auto& z : in)
        z = { noise (seed), noise (seed) };
    fft.forwardComplex (in.data(), spectrum.data());
    fft.inverseComplex (spectrum.data(), back.data());
    for (int j = 0; j < n; ++j)
    {
        ASSERT_NEAR (back[(size_t) j].real(), in[(size_t) j].real(), 1e-5f) << j;
        ASSERT_NEAR (back[(size_t) j].imag(), in[(size_t) j].imag(), 1e-5f) << j;
    }
}

TEST_P (FftOrders, InverseOfFlatSpectrumIsScaledImpulse)
{
    // All bins 1: the unnormalised inverse would give n at sample 0.
    const int order = GetParam();
    const int n = 1 << order;
    Fft fft (order);

    std::vector<float> buffer ((size_t) (2 * n), 0.0f);
    for (int k = 0; k <= n / 2; ++k)
        buffer[(size_t) (2 * k)] = 1.0f;
    fft.inverseReal (buffer.data());
    EXPECT_NEAR (buffer[0], 1.0f, 1e-6f);
    EXPECT_NEAR (buffer[1], 0.0f, 1e-6f);
    // Sample n - 1 is the impulse's other neighbour, as the transform is circular.
    EXPECT_NEAR (buffer[(size_t) n - 1], 0.0f, 1e-6f);

    std::vector<std::complex<float>> in ((size_t) n, { 1.0f, 0.0f }), out ((size_t) n);
    fft.inverseComplex (in.data(), out.data());
    EXPECT_NEAR (out[0].real(), 1.0f, 1e-6f);
    EXPECT_NEAR (std::abs (out[1]), 0.0f, 1e-6f);
}

// Frame sizes 2048 and 8192.
INSTANTIATE_TEST_SUITE_P (EngineOrders, FftOrders, ::testing::Values (11, 13));
