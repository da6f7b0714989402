#pragma once

namespace lumeth::texts
{

// Names and hints of the knobs and switches the window builds.
struct KnobText
{
    const char* id;         // parameter id, also the name under the dial
    const char* hint;
    const char* keyHint;    // while the key mode shows; empty for none
};

inline constexpr KnobText knobs[3] {
    { "heat",
      "heat: how strong the shimmer is; low for subtle movement, high for each tone's full effect",
      "heat: colour on the tuned notes; adds shimmer without pulling any note off its pitch" },
    { "density",
      "density: the movement's grain; low for slow broad swells, high for fast fine flicker",
      "density: the voicing; adds the key's fifth above each note, then its third, for fuller chords" },
    { "mix",
      "mix: blend dry and wet; lower it to keep the original and add lumeth on top",
      "" },
};

struct SwitchText
{
    const char* name;
    const char* hint;
};

inline constexpr SwitchText switches[3] {
    { "key", "key: turns lumeth into a reharmoniser; tunes everything in the range into your key" },
    { "custom", "custom: build your own scale; click the keys to switch each note in or out" },
    { "midi", "midi: play notes into lumeth and they become the key; great for following chords" },
};

// The hint line's idle text.
inline constexpr const char* idleHint = "verent";

inline constexpr const char* wordmark = "lumeth";
inline constexpr const char* pictureFailed = "the picture could not start: ";

} // namespace lumeth::texts
