#pragma once

#include "SceneFrame.h"

// Hand-made scene frames as the editor's timer builds them at rest, in design
// units, from the widget bounds of the 760 x 512 layout.
namespace testscenes
{

// Key mode off: the case at its key-off size, three panes and the cover,
// the tone slab, the three knob balls and the bead on the given tone's row.
lumeth::SceneFrame keyOff (int tone);

// Key mode on: the shorter case, the three panes apart (frosted side panes),
// no cover, slab, balls, bead and the twelve keys at rest, C major.
lumeth::SceneFrame keyOn (int tone);

// The tone's accent colour, 0..1 per channel.
void accentOf (int tone, float rgb[3]);

} // namespace testscenes
