#include "SpectralEngine.h"

namespace lumeth::dsp
{

void SpectralEngine::computeOwnerWeights (int) {}
void SpectralEngine::measureOutputEnergy (int) {}

} // namespace lumeth::dsp
