#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace lumeth
{

// The editor's cached copy of the parameter state. The start values lie
// outside every reachable value, so the first sync always sees a change.
struct ParamView
{
    std::int32_t tone = -1;         // held to 0..2
    std::int32_t root = -1;
    std::int32_t scale = -1;
    bool key = false;
    bool custom = false;
    bool midi = false;
    bool midiActive = false;        // midi on and a MIDI key has been seen
    bool move = false;
    bool mutelo = false;
    bool mutehi = false;
    std::uint16_t mask = 0;         // pitch classes in force
    float lo = -1.0f;               // Hz
    float hi = -1.0f;               // Hz
};

// Whether any value the demo log reports differs (midiActive is not one).
bool loggedStateDiffers (const ParamView& a, const ParamView& b);

// The demo log's state line for a view and the current heat.
juce::String stateLogLine (const ParamView& v, float heat);

} // namespace lumeth
