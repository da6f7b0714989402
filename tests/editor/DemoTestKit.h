#pragma once

#include <gtest/gtest.h>

#include "Diagnostics.h"
#include "EditorTestKit.h"
#include "LogFile.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace editortest
{

// The demo log's text from a given length on.
inline juce::String logFrom (juce::int64 start)
{
    return lumeth::logFile().loadFileAsString().substring ((int) start);
}

inline juce::int64 logLength() { return lumeth::logFile().getSize(); }

// The text of each line after the time and counter ("14:05:09 +48213ms  ").
inline juce::StringArray logMessages (const juce::String& text)
{
    juce::StringArray lines;
    lines.addTokens (text, "\n", "");
    juce::StringArray out;
    for (auto line : lines)
    {
        if (line.isEmpty())
            continue;
        EXPECT_TRUE (line.endsWithChar ('\r')) << line;
        line = line.trimCharactersAtEnd ("\r");
        const int sep = line.indexOf ("ms  ");
        EXPECT_GT (sep, 0) << line;
        out.add (line.substring (sep + 4));
    }
    return out;
}

// An editor test for a process run with LUMETH_DEMO=1 (demo mode is read once
// per process); skipped in any other. The variables each editor reads start
// and end unset.
class DemoModeTest : public EditorTest
{
protected:
    void SetUp() override
    {
        if (! lumeth::isDemoMode())
            GTEST_SKIP() << "needs LUMETH_DEMO=1 in its own process";
        EditorTest::SetUp();
        clearEditorVariables();
    }

    void TearDown() override
    {
        clearEditorVariables();
        EditorTest::TearDown();
    }

private:
    static void clearEditorVariables()
    {
        for (auto* name : { "LUMETH_SCALE", "LUMETH_SETTINGS", "LUMETH_GL_DELAY" })
            unsetenv (name);
    }
};

} // namespace editortest
