#include "SpectralEngine.h"

namespace lumeth::dsp
{

void SpectralEngine::phaseVocoder (int) {}
void SpectralEngine::computeTexture (int) {}
void SpectralEngine::computeChorusShifts (int) {}
void SpectralEngine::advanceSynthesisPhases (int) {}
void SpectralEngine::computeKeyReference (int) {}

// Until placement exists the synthesis spectrum is the analysis spectrum.
void SpectralEngine::placeBins (int c)
{
    std::copy (spectrum[(size_t) c].begin(), spectrum[(size_t) c].end(), outSpectrum[(size_t) c].begin());
}

} // namespace lumeth::dsp
