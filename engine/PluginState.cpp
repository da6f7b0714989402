#include "PluginState.h"

#include "CheckedXml.h"
#include "Parameters.h"
#include "TextNumber.h"

#include <cmath>
#include <limits>

namespace lumeth
{

namespace
{
    const juce::Identifier tonesId { "tones" };
    const juce::Identifier customMaskId { "customMask" };
    constexpr int tonesInThisBuild = 3;

    // A saved state is a root and one element per parameter, well under 1 KB.
    constexpr XmlBounds stateBounds { 64 * 1024, 8, 256 };

    // The XML of a state block, read as the framework's binary XML block
    // (magic, length, text), but judged before its parser sees it; nothing
    // for a block that is damaged or not a state: no root that is closed, or
    // no "PARAM" under it.
    std::unique_ptr<juce::XmlElement> stateXml (const void* data, int sizeInBytes)
    {
        constexpr juce::uint32 magic = 0x21324356;
        constexpr int head = 8;
        if (data == nullptr || sizeInBytes <= head)
            return nullptr;
        const auto* bytes = static_cast<const char*> (data);
        if (juce::ByteOrder::littleEndianInt (bytes) != magic)
            return nullptr;
        const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
        if (length <= 0)
            return nullptr;

        auto xml = parseCheckedXml (bytes + head, (std::size_t) juce::jmin (sizeInBytes - head, length), stateBounds);
        if (xml == nullptr || xml->getChildByName ("PARAM") == nullptr)
            return nullptr;
        return xml;
    }
}

int migratedTone (double v)
{
    // Out-of-range and non-finite values are decided before any conversion
    // to int, which would be undefined for them.
    if (! std::isfinite (v) || v < -0.5 || v > 4.5)
        return 0;
    const int i = (int) std::nearbyint (v); // halves to the even neighbour
    static constexpr int table[] = { 0, 2, 1, 2, 1 };
    return (i >= 0 && i <= 4) ? table[i] : 0;
}

void migrateTones (juce::XmlElement& root)
{
    const auto tones = tonesId.toString();
    if (root.hasAttribute (tones) && leadingInt (root.getStringAttribute (tones)) != 5)
        return;

    for (auto* child : root.getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("PARAM"))
            continue;
        if (child->getStringAttribute ("id") != ParamIds::tone)
            continue;

        const double v = child->getDoubleAttribute ("value", 0.0);
        child->setAttribute ("value", (double) migratedTone (v));
    }
}

// A float parameter with a skewed range does not survive the trip through its
// normalised value bit for bit, so a restored state would save back slightly
// different. The plain values as stored (read from the XML before the tree
// takes them) are kept for the float parameters.
static void keepExactFloatValues (juce::AudioProcessorValueTreeState& parameters, const juce::XmlElement& xml)
{
    for (auto* child : xml.getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("PARAM"))
            continue;
        const auto id = child->getStringAttribute ("id");
        auto* param = dynamic_cast<juce::AudioParameterFloat*> (parameters.getParameter (id));
        if (param == nullptr)
            continue;
        const float stored = (float) child->getDoubleAttribute ("value", std::numeric_limits<double>::quiet_NaN());
        const auto& range = param->getNormalisableRange();
        const float normalised = static_cast<juce::AudioProcessorParameter*> (param)->getValue();
        if (std::isfinite (stored) && stored >= range.start && stored <= range.end
            && std::abs (param->convertTo0to1 (stored) - normalised) < 1.0e-6f)
        {
            // The raw value first: the tree's change then finds it equal.
            parameters.getRawParameterValue (id)->store (stored);
            parameters.state.getChildWithProperty ("id", id).setProperty ("value", (double) stored, nullptr);
        }
    }
}

// A stored value that is not finite would reach the host and the next save
// as it is: the parameter keeps the value it has instead.
static void keepCurrentForNonFiniteValues (juce::AudioProcessorValueTreeState& parameters, juce::XmlElement& xml)
{
    for (auto* child : xml.getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("PARAM") || ! child->hasAttribute ("value"))
            continue;
        if (std::isfinite (child->getDoubleAttribute ("value")))
            continue;
        if (auto* value = parameters.getRawParameterValue (child->getStringAttribute ("id")))
            child->setAttribute ("value", (double) value->load());
    }
}

// A switch takes any normalised value a host gives it and keeps it, while the
// state stores 0 or 1; a restore that changes nothing would leave the odd
// value. After a restore every switch holds exactly 0 or 1.
static void settleSwitches (juce::AudioProcessorValueTreeState& parameters)
{
    for (auto* p : parameters.processor.getParameters())
        if (auto* sw = dynamic_cast<juce::AudioParameterBool*> (p))
            if (const float v = p->getValue(); v != 0.0f && v != 1.0f)
                p->setValueNotifyingHost (sw->get() ? 1.0f : 0.0f);
}

void writeState (juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& dest)
{
    auto state = parameters.copyState();
    state.setProperty (tonesId, tonesInThisBuild, nullptr);
    dest.reset();
    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, dest);
}

std::optional<int> readState (juce::AudioProcessorValueTreeState& parameters,
                              const void* data, int sizeInBytes)
{
    auto xml = stateXml (data, sizeInBytes);
    if (xml == nullptr)
        return std::nullopt;

    if (! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return std::nullopt;

    migrateTones (*xml);
    keepCurrentForNonFiniteValues (parameters, *xml);

    parameters.replaceState (juce::ValueTree::fromXml (*xml));
    keepExactFloatValues (parameters, *xml);
    settleSwitches (parameters);
    parameters.state.setProperty (tonesId, tonesInThisBuild, nullptr);

    const auto& stored = parameters.state.getProperty (customMaskId);
    return holdCustomMask (stored.isVoid() ? 0xAB5 : (int) stored);
}

} // namespace lumeth
