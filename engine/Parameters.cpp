/*
 * Defines the plugin's parameters and the arithmetic of its twelve-bit key masks.
 * createParameterLayout adds the parameters through one small helper per kind, and choice
 * parameters take their entries from the name lists. The value of a choice is its index in such a
 * list, so reordering names changes what saved states and the code that tests those indices mean.
 * scaleMask turns a root and a scale index into pitch-class bits, and holdCustomMask bounds masks
 * set by hand.
 */
#include "Parameters.h"

#include <cmath>

namespace lumeth
{

const juce::StringArray& toneNames()
{
    static const juce::StringArray names { "haze", "prism", "pool" };
    return names;
}

const juce::StringArray& rootNames()
{
    // The index is the pitch class, c = 0 to b = 11, which scaleMask uses as its rotation.
    static const juce::StringArray names { "c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b" };
    return names;
}

const juce::StringArray& scaleNames()
{
    // Must stay in step with scalePatterns: name i labels pattern i, and the count has to equal
    // numScales.
    static const juce::StringArray names { "major", "minor", "dorian", "phrygian", "lydian",
                                           "mixolydian", "harmonic minor", "pentatonic",
                                           "minor pentatonic" };
    return names;
}

namespace
{
    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

    void addFloat (Layout& layout, const char* id, int version, const char* name,
                   juce::NormalisableRange<float> range, float def, const juce::String& label = {})
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { id, version }, name, range, def,
            juce::AudioParameterFloatAttributes().withLabel (label)));
    }

    void addChoice (Layout& layout, const char* id, int version, const char* name,
                    const juce::StringArray& choices, int def)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, version }, name,
                                                                  choices, def));
    }

    void addSwitch (Layout& layout, const char* id, int version, const char* name)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, version }, name, false));
    }

    // 20..20000 Hz with the geometric centre sqrt(20 * 20000) at mid-range.
    juce::NormalisableRange<float> frequencyRange()
    {
        juce::NormalisableRange<float> range (20.0f, 20000.0f, 0.0f);
        // The centre is about 632.5 Hz, so the low and high halves of the control each span the
        // same frequency ratio. The interval of 0 above means no stepping.
        range.setSkewForCentre (std::sqrt (20.0f * 20000.0f));
        return range;
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    Layout layout;
    const juce::NormalisableRange<float> unit (0.0f, 1.0f, 0.0f);

    // The number after each id is JUCE's version hint, which orders parameters in Audio Unit
    // builds, so it should stay fixed once a parameter is released.
    addFloat  (layout, ParamIds::heat,    1, "Heat",    unit, 0.5f);
    addFloat  (layout, ParamIds::density, 1, "Density", unit, 0.5f);
    addChoice (layout, ParamIds::tone,    1, "Tone",    toneNames(), 0);
    addFloat  (layout, ParamIds::mix,     2, "Mix",     unit, 1.0f);
    addSwitch (layout, ParamIds::key,     2, "Key");
    // Index 9 is "a" and scale index 1 is "minor", so the default key is A minor.
    addChoice (layout, ParamIds::root,    2, "Root",    rootNames(), 9);
    addChoice (layout, ParamIds::scale,   2, "Scale",   scaleNames(), 1);
    addSwitch (layout, ParamIds::custom,  2, "Custom scale");
    addSwitch (layout, ParamIds::midi,    2, "Key from MIDI");
    addSwitch (layout, ParamIds::move,    3, "Key move");
    addSwitch (layout, ParamIds::mutelo,  3, "Mute low pane");
    addSwitch (layout, ParamIds::mutehi,  3, "Mute high pane");
    addFloat  (layout, ParamIds::lo,      2, "Range low",  frequencyRange(), 30.0f, "Hz");
    addFloat  (layout, ParamIds::hi,      2, "Range high", frequencyRange(), 8000.0f, "Hz");
    return layout;
}

int scaleMask (int root, int scaleIndex)
{
    const int pattern = scalePatterns[(size_t) juce::jlimit (0, numScales - 1, scaleIndex)];
    // The remainder of a negative number is negative in C++, so 12 is added and the remainder
    // taken again: -1 gives 11.
    const int r = ((root % 12) + 12) % 12;
    int mask = 0;
    // Rotates the pattern within twelve bits. Minor on root 9 has intervals 0, 2, 3, 5, 7, 8, 10,
    // which land on 9, 11, 0, 2, 4, 5, 7: 0xAB5, the same notes as C major.
    for (int i = 0; i < 12; ++i)
        if ((pattern >> i) & 1)
            mask |= 1 << ((r + i) % 12);
    return mask;
}

int holdCustomMask (int mask)
{
    // The value is clamped, not cut to twelve bits: 4097 becomes 4095, all twelve notes, and 0
    // becomes 1, just c.
    return juce::jlimit (1, 4095, mask);
}

} // namespace lumeth
