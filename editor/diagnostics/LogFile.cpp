#include "LogFile.h"

#include <mutex>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace lumeth
{

namespace
{
    std::mutex& logMutex()
    {
        static std::mutex m;
        return m;
    }

    // Every LF not already preceded by CR becomes CR LF.
    juce::String withCrLf (const juce::String& text)
    {
        return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
    }

   #if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    bool appendBytes (const juce::File& file, const char* data, size_t size)
    {
        // Without O_NONBLOCK, opening a FIFO waits for a reader that may never
        // come; anything but a regular file is then refused before a write.
        const int fd = ::open (file.getFullPathName().toRawUTF8(),
                               O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        // In a shared temporary folder the file may have been made by another
        // user, or be a hard link to a file elsewhere: only a file of this
        // user's own, with no other name, is written.
        struct stat st {};
        if (::fstat (fd, &st) != 0 || ! S_ISREG (st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1)
        {
            ::close (fd);
            return false;
        }

        // O_APPEND puts the whole write at the end in one step; a short write
        // (a full disk) continues with the rest.
        bool ok = true;
        off_t lineStart = -1;
        while (size > 0)
        {
            const auto n = ::write (fd, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
            {
                ok = false;
                break;
            }
            if (lineStart < 0)
                lineStart = ::lseek (fd, 0, SEEK_CUR) - (off_t) n;
            data += n;
            size -= (size_t) n;
        }

        // Part of a line, and the rest will not go: it is taken off again, so
        // the next line does not join it; unless someone has appended since.
        struct stat now {};
        if (! ok && lineStart >= 0 && ::fstat (fd, &now) == 0 && now.st_size == ::lseek (fd, 0, SEEK_CUR))
            (void) ::ftruncate (fd, lineStart);
        ::close (fd);
        return ok;
    }
   #else
    bool appendBytes (const juce::File& file, const char* data, size_t size)
    {
        juce::FileOutputStream out (file, 16384);
        if (! out.openedOk())
            return false;
        out.write (data, size);
        out.flush();
        return out.getStatus().wasOk();
    }
   #endif
}

juce::File logFile()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("lumeth-gl.log");
}

juce::String formatLogLine (const juce::String& text, juce::Time localTime, juce::uint32 msCounter)
{
    return juce::String (localTime.getHours()) + ":"
         + juce::String (localTime.getMinutes()).paddedLeft ('0', 2) + ":"
         + juce::String (localTime.getSeconds()).paddedLeft ('0', 2)
         + " +" + juce::String (msCounter % 100000u) + "ms  "
         + withCrLf (text) + "\r\n";
}

bool appendLogLine (const juce::File& file, const juce::String& line)
{
    const auto bytes = line.toStdString();
    const std::lock_guard<std::mutex> lock (logMutex());
    return appendBytes (file, bytes.data(), bytes.size());
}

} // namespace lumeth
