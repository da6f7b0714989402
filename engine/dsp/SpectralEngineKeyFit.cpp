#include "SpectralEngine.h"

#include "KeyTracker.h"

#include <algorithm>
#include <cmath>

namespace lumeth::dsp
{

// Key fitting with no peaks: no bin has an owner, so every bin moves by its
// own texture alone and no harmony voice sounds.
void SpectralEngine::fitKeys (int c)
{
    auto& ch = channels[(size_t) c];
    peaks.clear();
    std::fill (owner.begin(), owner.end(), -1);
    std::fill (thirdLevel.begin(), thirdLevel.end(), 0.0f);
    std::fill (fifthLevel.begin(), fifthLevel.end(), 0.0f);
    for (int k = 1; k < binLimit; ++k)
    {
        const float ratio = std::exp2 (textureCents[(size_t) k] / 1200.0f) - 1.0f;
        ch.shiftRatio[(size_t) k] = ratio;
        shiftBins[(size_t) k] = ratio * ch.trueFrequency[(size_t) k];
    }
}

void SpectralEngine::updateTracker()
{
}

} // namespace lumeth::dsp
