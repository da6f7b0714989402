#include "SpectralEngine.h"

namespace lumeth::dsp
{

void SpectralEngine::computeFrameContext (int m) { frame.numChannels = m; }
void SpectralEngine::detectOnset (int) {}
void SpectralEngine::advanceFields (int) {}
void SpectralEngine::updateRipples() {}
void SpectralEngine::advanceTimeBases() {}
void SpectralEngine::publishFieldCurve() {}

} // namespace lumeth::dsp
