/*
 * Reads streams and files under a byte cap; both text readers gather raw bytes first and share one
 * conversion.
 */
#include "CappedRead.h"

#include "RegularFile.h"

namespace lumeth::upd
{

namespace
{
    std::optional<juce::MemoryBlock> readCappedBytes (juce::InputStream& in, std::size_t maxBytes)
    {
        juce::MemoryOutputStream body;
        char chunk[4096];

        // Every pass adds at least one byte or ends, and the total is capped.
        for (;;)
        {
            const int got = in.read (chunk, (int) sizeof (chunk));
            // A read error also ends here, with what came so far; readBody in FeedRequest.cpp
            // checks the stream afterwards.
            if (got <= 0)
                break;
            body.write (chunk, (size_t) got);
            // Tested after the append: with a cap of 65536, exactly 65536 bytes pass and 65537
            // give nothing.
            if (body.getDataSize() > maxBytes)
                return std::nullopt;
        }
        return body.getMemoryBlock();
    }

    std::optional<juce::String> asText (const std::optional<juce::MemoryBlock>& bytes)
    {
        if (! bytes.has_value())
            return std::nullopt;
        const auto* d = static_cast<const char*> (bytes->getData());
        // The block has no closing zero, so the end pointer sets the length.
        return juce::String (juce::CharPointer_UTF8 (d), juce::CharPointer_UTF8 (d + bytes->getSize()));
    }
}

std::optional<juce::String> readCapped (juce::InputStream& in, std::size_t maxBytes)
{
    return asText (readCappedBytes (in, maxBytes));
}

std::optional<juce::String> readRegularFile (const juce::File& file, std::size_t maxBytes)
{
    return asText (readRegularFileBytes (file, maxBytes));
}

std::optional<juce::MemoryBlock> readRegularFileBytes (const juce::File& file, std::size_t maxBytes)
{
    return files::readRegularBytes (file, maxBytes);
}

} // namespace lumeth::upd
