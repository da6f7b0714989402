/*
 * Compares two views and writes one out as text. Both cover the same fields, except that the heat
 * is written but not compared, so a change of heat alone makes no difference.
 */
#include "ParamView.h"

#include <cmath>

namespace lumeth
{

namespace
{
    // A value read as NaN on two ticks has not changed.
    bool sameHz (float a, float b) { return a == b || (std::isnan (a) && std::isnan (b)); }
}

bool loggedStateDiffers (const ParamView& a, const ParamView& b)
{
    // The frequencies are compared exactly but logged rounded: 200.0 and 200.4 differ, yet both
    // read 200 in the line.
    return a.tone != b.tone || a.root != b.root || a.scale != b.scale || a.key != b.key
        || a.custom != b.custom || a.midi != b.midi || a.mask != b.mask || ! sameHz (a.lo, b.lo)
        || ! sameHz (a.hi, b.hi) || a.move != b.move || a.mutelo != b.mutelo || a.mutehi != b.mutehi;
}

juce::String stateLogLine (const ParamView& v, float heat)
{
    // Three hex digits hold the twelve pitch classes, bit 0 being C: C major prints as ab5.
    auto line = juce::String::formatted ("state tone %d key %d custom %d midi %d root %d scale %d mask %03x lo %.0f hi %.0f",
                                         (int) v.tone, v.key ? 1 : 0, v.custom ? 1 : 0, v.midi ? 1 : 0,
                                         (int) v.root, (int) v.scale, (unsigned) v.mask, (double) v.lo, (double) v.hi);
    line << (v.move ? " move" : " fit");
    if (v.mutelo)
        line << " mutelo";
    if (v.mutehi)
        line << " mutehi";
    line << " heat " << juce::String (heat, 2);
    return line;
}

} // namespace lumeth
