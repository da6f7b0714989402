#include "ShaderPrelude.h"

#include "DisplayAnalysis.h"
#include "GlassPacking.h"
#include "ui/FreqAxis.h"
#include "ui/Horizon.h"

#include <charconv>

namespace lumeth::gl
{
namespace
{
// The shortest text that reads back as the same float, as a GLSL float literal.
juce::String floatLiteral (float v)
{
    char text[32] {};
    const auto end = std::to_chars (text, text + sizeof (text) - 1, v).ptr;
    juce::String s (text, (size_t) (end - text));
    if (! s.containsAnyOf (".eE"))
        s << ".0";
    return s;
}

juce::String define (const char* name, const juce::String& value)
{
    return juce::String ("#define ") + name + " " + value + "\n";
}
} // namespace

juce::String sharedDefines()
{
    return define ("RAYS", juce::String (DisplayAnalysis::rays))
         + define ("MAX_PIECES", juce::String (GlassUniforms::pieces))
         + define ("GLASS_LAYERS", juce::String (GlassUniforms::layers))
         + define ("AXIS_MARGIN", floatLiteral (ui::axisMargin))
         + define ("AXIS_SPAN", floatLiteral (ui::axisSpan))
         + define ("HORIZON_RISE", floatLiteral (ui::horizonRise))
         + define ("HORIZON_BEND", floatLiteral (ui::horizonBend));
}

juce::String withPrelude (const juce::String& source, const juce::String& helpers)
{
    // GLSL numbers the line after "#line n" as n + 1, so the driver's
    // messages count the source's own lines.
    const juce::String prelude = sharedDefines() + helpers;
    if (! source.startsWith ("#version"))
        return prelude + "#line 0\n" + source;

    const int lineEnd = source.indexOfChar ('\n');
    if (lineEnd < 0)
        return source + "\n" + prelude;
    return source.substring (0, lineEnd + 1) + prelude + "#line 1\n" + source.substring (lineEnd + 1);
}

} // namespace lumeth::gl
