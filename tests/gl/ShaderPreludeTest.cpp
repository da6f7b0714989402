#include "gl/ShaderPrelude.h"

#include <gtest/gtest.h>

using lumeth::gl::sharedDefines;
using lumeth::gl::withPrelude;

// The shaders size their arrays and place the axis and the horizon by these:
// 64 rays, 28 pieces in 4 layers, the axis over the middle 94 % of the case,
// the horizon 0.3 case heights up in the middle, dipping by 0.085 (x - 0.5)^2.
TEST (ShaderPrelude, DefinesCarryTheSharedValues)
{
    const auto lines = juce::StringArray::fromLines (sharedDefines().trimEnd());
    struct Case { const char* name; double value; };
    const Case cases[] {
        { "RAYS", 64 }, { "MAX_PIECES", 28 }, { "GLASS_LAYERS", 4 },
        { "AXIS_MARGIN", 0.03 }, { "AXIS_SPAN", 0.94 }, { "HORIZON_RISE", 0.3 }, { "HORIZON_BEND", 0.085 },
    };
    ASSERT_EQ (lines.size(), (int) std::size (cases)) << sharedDefines();
    for (const auto& c : cases)
    {
        const auto prefix = juce::String ("#define ") + c.name + " ";
        juce::String found;
        for (const auto& l : lines)
            if (l.startsWith (prefix))
                found = l.fromFirstOccurrenceOf (prefix, false, false);
        ASSERT_TRUE (found.isNotEmpty()) << c.name;
        EXPECT_NEAR (found.getDoubleValue(), c.value, 1e-7) << c.name << " " << found;
        // Integers stay integers (array sizes); the rest are GLSL float literals.
        EXPECT_EQ (found.containsChar ('.'), c.value != (double) (int) c.value) << c.name << " " << found;
    }
}

TEST (ShaderPrelude, GoesAfterTheVersionLineAndKeepsTheSourcesLines)
{
    const auto defines = sharedDefines();
    struct Case { juce::String source, helpers, expected; };
    const Case cases[] {
        { "#version 150\nout vec4 O;\nvoid main() {}\n", "float h();\n",
          "#version 150\n" + defines + "float h();\n#line 1\nout vec4 O;\nvoid main() {}\n" },
        { "#version 150\nvoid main() {}", "", "#version 150\n" + defines + "#line 1\nvoid main() {}" },
        { "void main() {}\n", "", defines + "#line 0\nvoid main() {}\n" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (withPrelude (c.source, c.helpers), c.expected) << c.source;
}
