#include "CappedRead.h"

namespace lumeth::upd
{

std::optional<juce::String> readCapped (juce::InputStream& in, std::size_t maxBytes)
{
    juce::MemoryOutputStream body;
    char chunk[4096];

    // Every pass adds at least one byte or ends, and the total is capped.
    for (;;)
    {
        const int got = in.read (chunk, (int) sizeof (chunk));
        if (got <= 0)
            break;
        body.write (chunk, (size_t) got);
        if (body.getDataSize() > maxBytes)
            return std::nullopt;
    }
    return body.toUTF8();
}

} // namespace lumeth::upd
