#pragma once

#include "ModField.h"

#include <array>
#include <vector>

namespace lumeth::dsp
{

// Per-bin and per-band tables of an engine, built by prepare
// (SpectralEngine.cpp) for its rate and transform size and only read by the
// frames.
struct BinTables
{
    static constexpr int numBands = 64;

    std::vector<float> window;           // periodic Hann, fftSize
    std::vector<float> logPosition;      // 0 at 30 Hz, 1 at 19 kHz
    std::vector<float> logPositionPow;   // logPosition^1.2
    std::vector<float> lowFade;          // effects fade out below about 90 to 220 Hz
    std::vector<float> crossover;        // the low band's share in key mode: 1 up to 599 Hz, 0 from 610 Hz
    std::array<FieldTable, ModField::numLayers> fieldTables;   // field interpolation over logPosition

    // Analysis bands: bins bandLow to bandHigh (exclusive) and the tilt in dB.
    std::array<int, numBands> bandLow {}, bandHigh {};
    std::array<float, numBands> bandTilt {};
};

} // namespace lumeth::dsp
