#include "SpectralEngine.h"

namespace lumeth::dsp
{

void SpectralEngine::applyToneLaw (int) {}
void SpectralEngine::limitEnvelope (int) {}
void SpectralEngine::applyPrismTilt (int) {}
void SpectralEngine::addHarmony (int) {}
void SpectralEngine::spreadStereo() {}

} // namespace lumeth::dsp
