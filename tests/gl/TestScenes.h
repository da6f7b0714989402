#pragma once

#include "SceneFrame.h"

// Scene frames of the window at rest, built by the editor's own scene builder
// from the 760 x 512 layout with every animation settled.
namespace testscenes
{

// Key mode off: the case at its key-off size, the panes and the cover, the
// tone slab, the three knob balls and the bead on the given tone's row.
lumeth::SceneFrame keyOff (int tone);

// Key mode on: the shorter case, the panes apart, no cover, slab, balls, bead
// and the twelve keys at rest, C major on C.
lumeth::SceneFrame keyOn (int tone);

} // namespace testscenes
