/*
 * Defines the load-time flag, constantly false outside GCC's 64-bit Windows builds.
 */
#include "VectorClones.h"

namespace lumeth::dsp
{
    const bool wideLoopsRun = LUMETH_WIDE_LOOPS_CHECK;
}
