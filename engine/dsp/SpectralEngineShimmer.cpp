#include "SpectralEngine.h"

namespace lumeth::dsp
{

void SpectralEngine::runShimmer (int) {}

} // namespace lumeth::dsp
