#include "CappedRead.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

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
            if (got <= 0)
                break;
            body.write (chunk, (size_t) got);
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

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
namespace
{
    class Descriptor
    {
    public:
        explicit Descriptor (int f) : fd (f) {}
        ~Descriptor() { if (fd >= 0) ::close (fd); }
        Descriptor (const Descriptor&) = delete;
        Descriptor& operator= (const Descriptor&) = delete;
        const int fd;
    };
}

std::optional<juce::MemoryBlock> readRegularFileBytes (const juce::File& file, std::size_t maxBytes)
{
    // A plain open() of a FIFO waits for a writer that may never come.
    const Descriptor in (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (in.fd < 0 || ::fstat (in.fd, &st) != 0 || ! S_ISREG (st.st_mode))
        return std::nullopt;

    juce::MemoryOutputStream body;
    char chunk[4096];
    for (;;)
    {
        const auto got = ::read (in.fd, chunk, sizeof (chunk));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        body.write (chunk, (size_t) got);
        if (body.getDataSize() > maxBytes)
            return std::nullopt;
    }
    return body.getMemoryBlock();
}
#else
std::optional<juce::MemoryBlock> readRegularFileBytes (const juce::File& file, std::size_t maxBytes)
{
    if (! file.existsAsFile())
        return std::nullopt;
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return std::nullopt;
    return readCappedBytes (in, maxBytes);
}
#endif

} // namespace lumeth::upd
