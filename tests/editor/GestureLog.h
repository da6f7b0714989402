#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace editortest
{

// Records what a host hears of parameter changes while it lives: "begin id",
// "change id", "end id", in order, with the value each change carried.
class GestureLog : public juce::AudioProcessorListener
{
public:
    explicit GestureLog (juce::AudioProcessor& p) : proc (p) { proc.addListener (this); }
    ~GestureLog() override { proc.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { add ("change", index, value); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { add ("begin", index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { add ("end", index); }

    // The events with runs of repeated changes folded into one "change id".
    std::vector<std::string> folded() const
    {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (out.empty() || e != out.back() || e.rfind ("change", 0) != 0)
                out.push_back (e);
        return out;
    }

    // One parameter's events as a line: "b" a gesture's begin, each change's
    // normalised value with four decimals, "e" its end.
    juce::String line (const std::string& id) const
    {
        juce::StringArray parts;
        for (size_t i = 0; i < events.size(); ++i)
        {
            const auto& e = events[i];
            if (e == "begin " + id)
                parts.add ("b");
            else if (e == "end " + id)
                parts.add ("e");
            else if (e == "change " + id)
                parts.add (juce::String (values[i], 4));
        }
        return parts.joinIntoString (" ");
    }

    void clear()
    {
        events.clear();
        values.clear();
    }

    std::vector<std::string> events;

private:
    void add (const char* what, int index, float value = std::numeric_limits<float>::quiet_NaN())
    {
        auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (proc.getParameters()[index]);
        events.push_back (std::string (what) + " " + (p != nullptr ? p->paramID.toStdString() : "?"));
        values.push_back (value);
    }

    juce::AudioProcessor& proc;
    std::vector<float> values;      // beside events: the value of each change
};

using Events = std::vector<std::string>;

} // namespace editortest
