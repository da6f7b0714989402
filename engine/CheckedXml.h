#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace lumeth
{

// What a text may hold before the framework's XML parser is given it. The
// parser recurses once per level and its callers search their children one by
// one, so deep or long texts cost stack and time without bound.
struct XmlBounds
{
    std::size_t maxBytes;
    int maxDepth;     // levels of elements, the root being level 1
    int maxElements;
};

// The text (its bytes up to the first zero byte, if any) parsed as XML, or
// nothing unless it is whole, plain XML within the bounds: valid UTF-8; only
// white space and "<?...?>" declarations around one root element, which is
// closed; no "<!" anywhere (no DTD, so no entity or external file is ever
// fetched; no comment or CDATA section, which the framework never writes);
// and no number with an exponent its number reader would overflow on.
std::unique_ptr<juce::XmlElement> parseCheckedXml (const char* text, std::size_t size, const XmlBounds& bounds);

} // namespace lumeth
