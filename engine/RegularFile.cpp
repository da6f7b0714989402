#include "RegularFile.h"

#if JUCE_WINDOWS
 #include <windows.h>
 #include <aclapi.h>
#else
 #include <cerrno>
 #include <cstdio>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace lumeth::files
{

namespace
{
    // Adds a chunk to what was read; false once the total passes the cap.
    bool addChunk (juce::MemoryOutputStream& body, const char* chunk, std::size_t got, std::size_t maxBytes)
    {
        body.write (chunk, got);
        return body.getDataSize() <= maxBytes;
    }
}

#if JUCE_WINDOWS

namespace
{
    class Handle
    {
    public:
        explicit Handle (HANDLE h) : handle (h) {}
        ~Handle() { if (ok()) CloseHandle (handle); }
        Handle (const Handle&) = delete;
        Handle& operator= (const Handle&) = delete;
        bool ok() const { return handle != INVALID_HANDLE_VALUE; }
        const HANDLE handle;
    };

    // A file on a disk, not a folder, a pipe, a console or another device.
    bool isRegular (HANDLE h, BY_HANDLE_FILE_INFORMATION& info)
    {
        return GetFileType (h) == FILE_TYPE_DISK && GetFileInformationByHandle (h, &info)
            && (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
    }

    // Whether the file's owner is the user this process runs as.
    bool ownedByThisUser (HANDLE h)
    {
        PSID owner = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (GetSecurityInfo (h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                             &descriptor) != ERROR_SUCCESS)
            return false;

        bool same = false;
        HANDLE token = nullptr;
        if (OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY, &token))
        {
            alignas (8) unsigned char buffer[256];
            DWORD length = 0;
            if (GetTokenInformation (token, TokenUser, buffer, sizeof (buffer), &length))
                same = EqualSid (reinterpret_cast<TOKEN_USER*> (buffer)->User.Sid, owner) != 0;
            CloseHandle (token);
        }
        LocalFree (descriptor);
        return same;
    }

    LONGLONG position (HANDLE h)
    {
        LARGE_INTEGER zero {}, at {};
        return SetFilePointerEx (h, zero, &at, FILE_CURRENT) ? at.QuadPart : -1;
    }
}

PathKind kindAt (const juce::File& path)
{
    const DWORD attributes = GetFileAttributesW (path.getFullPathName().toWideCharPointer());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return PathKind::none;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return PathKind::link;
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
        return PathKind::other;
    return PathKind::regular;
}

std::optional<juce::MemoryBlock> readRegularBytes (const juce::File& file, std::size_t maxBytes)
{
    // Opening a pipe's or a device's name can wait; the kind is checked on
    // the handle before anything is read.
    const Handle in (CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION info {};
    if (! in.ok() || ! isRegular (in.handle, info))
        return std::nullopt;

    juce::MemoryOutputStream body;
    char chunk[4096];
    for (;;)
    {
        DWORD got = 0;
        if (! ReadFile (in.handle, chunk, (DWORD) sizeof (chunk), &got, nullptr))
            return std::nullopt;
        if (got == 0)
            break;
        if (! addChunk (body, chunk, got, maxBytes))
            return std::nullopt;
    }
    return body.getMemoryBlock();
}

bool appendToOwnFile (const juce::File& file, const char* data, std::size_t size)
{
    // The link itself is opened, not what it leads to, and then refused.
    const Handle out (CreateFileW (file.getFullPathName().toWideCharPointer(),
                                   FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | READ_CONTROL,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info {};
    if (! out.ok() || ! isRegular (out.handle, info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
        || info.nNumberOfLinks != 1 || ! ownedByThisUser (out.handle))
        return false;

    // An offset of all ones writes at the end in one step, as O_APPEND does.
    bool ok = true;
    LONGLONG lineStart = -1;
    while (size > 0)
    {
        OVERLAPPED atEnd {};
        atEnd.Offset = atEnd.OffsetHigh = 0xFFFFFFFF;
        DWORD n = 0;
        const DWORD chunk = (DWORD) juce::jmin (size, (std::size_t) 0x40000000);
        if (! WriteFile (out.handle, data, chunk, &n, &atEnd) || n == 0)
        {
            ok = false;
            break;
        }
        if (lineStart < 0)
            lineStart = position (out.handle) - (LONGLONG) n;
        data += n;
        size -= n;
    }

    LARGE_INTEGER now {};
    if (! ok && lineStart >= 0 && GetFileSizeEx (out.handle, &now) && now.QuadPart == position (out.handle))
    {
        LARGE_INTEGER to {};
        to.QuadPart = lineStart;
        if (SetFilePointerEx (out.handle, to, nullptr, FILE_BEGIN))
            SetEndOfFile (out.handle);
    }
    return ok;
}

bool moveOver (const juce::File& from, const juce::File& to)
{
    return MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

#else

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

PathKind kindAt (const juce::File& path)
{
    struct stat st {};
    if (::lstat (path.getFullPathName().toRawUTF8(), &st) != 0)
        return PathKind::none;
    if (S_ISREG (st.st_mode))
        return PathKind::regular;
    return S_ISLNK (st.st_mode) ? PathKind::link : PathKind::other;
}

std::optional<juce::MemoryBlock> readRegularBytes (const juce::File& file, std::size_t maxBytes)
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
        if (! addChunk (body, chunk, (std::size_t) got, maxBytes))
            return std::nullopt;
    }
    return body.getMemoryBlock();
}

bool appendToOwnFile (const juce::File& file, const char* data, std::size_t size)
{
    // Without O_NONBLOCK, opening a FIFO waits for a reader that may never
    // come; anything but a regular file is then refused before a write.
    const Descriptor out (::open (file.getFullPathName().toRawUTF8(),
                                  O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
    if (out.fd < 0)
        return false;
    // In a shared temporary folder the file may have been made by another
    // user, or be a hard link to a file elsewhere: only a file of this
    // user's own, with no other name, is written.
    struct stat st {};
    if (::fstat (out.fd, &st) != 0 || ! S_ISREG (st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1)
        return false;

    // O_APPEND puts the whole write at the end in one step; a short write
    // (a full disk) continues with the rest.
    bool ok = true;
    off_t lineStart = -1;
    while (size > 0)
    {
        const auto n = ::write (out.fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            ok = false;
            break;
        }
        if (lineStart < 0)
            lineStart = ::lseek (out.fd, 0, SEEK_CUR) - (off_t) n;
        data += n;
        size -= (std::size_t) n;
    }

    // Part of a line, and the rest will not go: it is taken off again, so
    // the next line does not join it; unless someone has appended since.
    struct stat now {};
    if (! ok && lineStart >= 0 && ::fstat (out.fd, &now) == 0 && now.st_size == ::lseek (out.fd, 0, SEEK_CUR))
        (void) ::ftruncate (out.fd, lineStart);
    return ok;
}

bool moveOver (const juce::File& from, const juce::File& to)
{
    return std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
}

#endif

} // namespace lumeth::files
