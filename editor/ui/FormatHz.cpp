/*
 * Picks the unit and the number of decimals by the size of the frequency.
 */
#include "FormatHz.h"

#include <cmath>
#include <sstream>

namespace lumeth::ui
{

juce::String formatHz (float hz)
{
    if (! std::isfinite (hz))
        hz = 0.0f;
    // The unit is chosen before rounding, so 999.6 reads "1000 hz".
    if (hz < 1000.0f)
        return juce::String ((long long) std::nearbyint ((double) hz)) + " hz";
    if (hz < 10000.0f)
        return juce::String ((double) hz / 1000.0, 1) + " khz";
    std::ostringstream s;
    s << (double) hz / 1000.0;
    return juce::String (s.str()) + " khz";
}

} // namespace lumeth::ui
