#pragma once

#include "KeyMapping.h"
#include "ParamSnapshot.h"

namespace lumeth::dsp
{

// Per-bin note arrays mark "no note" with this value and test for a note
// with hasNote (anything above -999).
inline constexpr float noNote = -1000.0f;

inline bool hasNote (float note) noexcept { return note > -999.0f; }

// True when the pitch class of `note` (negative notes wrap up into 0..11) is
// in the mask.
inline bool maskHas (KeyMask mask, int note) noexcept { return maskHasClass (mask, note); }

// The in-key note nearest to `pitch` (a real MIDI number), searched among the
// notes floor(pitch) - 6 .. floor(pitch) + 7, the lower one on a tie. A
// previous choice that is still in the key is kept while it lies less than a
// quarter semitone further away than the nearest note, so a pitch wobbling
// around the midpoint between two notes does not flip between them.
// `previous` is noNote when there was none. With an empty mask (or a pitch
// that is not a number) the pitch itself is returned.
float nearestInKeyNote (float pitch, KeyMask mask, float previous) noexcept;

// The first note above `note` (note + 1 .. note + 12) whose class is in the
// mask; note + 12 when there is none.
int nextInKeyNote (int note, KeyMask mask) noexcept;

} // namespace lumeth::dsp
