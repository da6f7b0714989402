#include "TestScenes.h"

#include "DesignRect.h"
#include "EditorLayout.h"
#include "SceneBuilder.h"
#include "ui/FreqAxis.h"
#include "ui/Palette.h"
#include "ui/ToneSlab.h"

namespace testscenes
{
namespace
{
constexpr std::uint16_t cMajor = 0xAB5;     // C D E F G A B

// The window at rest on a tone, key mode fully off (kb 0) or on (kb 1): what
// the editor's timer hands the scene builder once every animation has settled.
lumeth::SceneFrame build (int tone, float kb)
{
    using namespace lumeth;
    SceneInput in;
    in.keyBlend = kb;
    in.caseArea = caseRectAtBlend (kb);
    const auto second = ui::toneSecond (tone);
    in.tint[0] = second.getFloatRed();
    in.tint[1] = second.getFloatGreen();
    in.tint[2] = second.getFloatBlue();
    in.lo = ui::logPos (30.0f);              // the default range, 30 Hz to 8 kHz
    in.hi = ui::logPos (8000.0f);
    in.toneSlab = outerIntRect (layout::toneSlab);
    for (int k = 0; k < 3; ++k)
        in.knobs[k] = outerIntRect (layout::knobs[k]);
    in.keySwitch = outerIntRect (layout::switchRow.withWidth (layout::switchRow.getWidth() / 3.0f));
    in.keys = outerIntRect (layout::keys);
    in.beadY = ui::ToneSlab::beadRest (tone);

    const bool on = kb > 0.5f;
    in.rootNote = on ? 0 : -1;
    in.keyMask = on ? cMajor : 0;
    for (int i = 0; i < 12; ++i)
    {
        in.keyGlow[i] = i == in.rootNote ? 5.0f : ((cMajor >> i) & 1) != 0 ? 2.0f : 0.06f;
        in.keyAppear[i] = kb;
    }
    rankKeys (in.keySwitch, in.keys, in.keyRank);
    in.accent = ui::toneAccent (tone);

    juce::Rectangle<float> panes[2];
    return buildSceneFrame (in, panes);
}
} // namespace

lumeth::SceneFrame keyOff (int tone) { return build (tone, 0.0f); }
lumeth::SceneFrame keyOn (int tone) { return build (tone, 1.0f); }

} // namespace testscenes
