// Golden regression: a short fixed input through every tone (and once in key
// mode) at 48 kHz stereo, compared with stored output. Any change to the
// sound of the engine shows here, however small.
//
// The stored files are tests/golden/<case>.txt: every 7th output sample of
// both channels. When a change of the sound is intended, rewrite them with
//
//     LUMETH_GOLDEN_WRITE=1 ./tests/lumeth_tests --gtest_filter='Tones/Golden.*'
//
// from the build folder, listen to or inspect the change, and commit the
// files with it (see tests/golden/README.md).

#include "FrameTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace lumeth::test;
using namespace lumeth::test::frame;

namespace
{
    constexpr double goldenRate = 48000.0;
    constexpr int goldenLength = 24000;   // 0.5 s
    constexpr int decimation = 7;
    constexpr float tolerance = 1e-4f;

    // The folder of the stored files, found from this source file's own path
    // so that it works from any build folder of a fresh clone.
    std::filesystem::path goldenFolder()
    {
        return std::filesystem::path (__FILE__).parent_path().parent_path() / "golden";
    }

    // A folder to write this build's output into as well, to set it beside
    // another build's (scripts/test-windows.sh compares Windows with Linux).
    const char* dumpFolder()
    {
        const char* v = std::getenv ("LUMETH_GOLDEN_DUMP");
        return v != nullptr && *v != '\0' ? v : nullptr;
    }

    bool writeRequested()
    {
        const char* v = std::getenv ("LUMETH_GOLDEN_WRITE");
        return v != nullptr && *v != '\0' && std::string (v) != "0";
    }

    // A deterministic input that does not depend on the standard library's
    // distributions: three sines, a quieter stretch with a sudden loud
    // entry, and noise from a fixed linear congruential generator.
    Signal goldenInput (int channel)
    {
        Signal s ((size_t) goldenLength);
        std::uint32_t x = 12345u + 777u * (std::uint32_t) channel;
        const double shift = 0.7 * channel;
        for (int i = 0; i < goldenLength; ++i)
        {
            const double t = i / goldenRate;
            x = x * 1664525u + 1013904223u;
            const double noise = (double) (x >> 8) / 8388608.0 - 1.0;
            const double swell = i < 9000 ? 0.4 : (i < 12000 ? 0.05 : 1.0);
            const double v = 0.3 * std::sin (2.0 * M_PI * 220.0 * t + shift)
                             + 0.2 * std::sin (2.0 * M_PI * 1234.5 * t)
                             + 0.1 * std::sin (2.0 * M_PI * 5000.0 * t + 2.0 * shift)
                             + 0.15 * noise;
            s[(size_t) i] = (float) (swell * v);
        }
        return s;
    }

    struct GoldenCase { const char* name; Settings settings; };

    const GoldenCase goldenCases[] {
        { "haze", { 0.7f, 0.6f, 0, 1.0f, false } },
        { "prism", { 0.7f, 0.6f, 1, 1.0f, false } },
        { "pool", { 0.7f, 0.6f, 2, 1.0f, false } },
        { "pool-key", { 0.7f, 0.6f, 2, 1.0f, true } },
    };

    std::vector<std::array<float, 2>> decimated (const Stereo& out)
    {
        std::vector<std::array<float, 2>> rows;
        for (size_t i = 0; i < out[0].size(); i += decimation)
            rows.push_back ({ out[0][i], out[1][i] });
        return rows;
    }

    void write (const std::filesystem::path& file, const GoldenCase& c,
                const std::vector<std::array<float, 2>>& rows)
    {
        std::filesystem::create_directories (file.parent_path());
        std::ofstream f (file);
        f << "# golden output of case " << c.name << ": 48000 Hz stereo, " << goldenLength
          << " samples, every " << decimation << "th sample, left and right per line\n";
        char line[64];
        for (const auto& r : rows)
        {
            std::snprintf (line, sizeof line, "%.7g %.7g\n", (double) r[0], (double) r[1]);
            f << line;
        }
    }

    bool read (const std::filesystem::path& file, std::vector<std::array<float, 2>>& rows)
    {
        std::ifstream f (file);
        if (! f)
            return false;
        std::string line;
        while (std::getline (f, line))
        {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream in (line);
            std::array<float, 2> r {};
            if (! (in >> r[0] >> r[1]))
                return false;
            rows.push_back (r);
        }
        return true;
    }
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P (Golden, OutputMatchesTheStoredFile)
{
    const auto& c = GetParam();
    auto p = makeSettled (c.settings, goldenRate, 2);
    const auto rows = decimated (run (*p, { goldenInput (0), goldenInput (1) }, 512));
    const auto file = goldenFolder() / (std::string (c.name) + ".txt");

    if (const char* dump = dumpFolder())
        write (std::filesystem::path (dump) / (std::string (c.name) + ".txt"), c, rows);

    if (writeRequested())
    {
        write (file, c, rows);
        GTEST_SKIP() << "rewrote " << file;
    }

    std::vector<std::array<float, 2>> stored;
    ASSERT_TRUE (read (file, stored)) << "missing or unreadable " << file
                                      << "; write it with LUMETH_GOLDEN_WRITE=1";
    ASSERT_EQ (stored.size(), rows.size());

    float worst = 0.0f;
    size_t worstRow = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t ch = 0; ch < 2; ++ch)
        {
            const float e = std::abs (rows[i][ch] - stored[i][ch]);
            if (! (e <= worst))
            {
                worst = e;
                worstRow = i;
            }
        }
    EXPECT_LE (worst, tolerance) << "largest difference at sample " << worstRow * decimation;

    // The stored output is a real signal, not silence.
    float peak = 0.0f;
    for (const auto& r : stored)
        peak = std::max ({ peak, std::abs (r[0]), std::abs (r[1]) });
    EXPECT_GT (peak, 0.05f);
}

INSTANTIATE_TEST_SUITE_P (Tones, Golden, ::testing::ValuesIn (goldenCases),
                          [] (const ::testing::TestParamInfo<GoldenCase>& info)
                          {
                              std::string name = info.param.name;
                              std::replace (name.begin(), name.end(), '-', '_');
                              return name;
                          });
