#include "BrowserLaunch.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <spawn.h>
 #include <sys/types.h>
 #include <sys/wait.h>

 #include <system_error>
 #include <thread>

extern char** environ;
#endif

namespace lumeth::upd
{

void openInBrowser (const juce::String& url)
{
   #if JUCE_LINUX || JUCE_BSD
    // The framework's launcher hands the address to /bin/sh; an argument list
    // leaves nothing for a shell to read.
    const juce::String program ("xdg-open");
    char* argv[] { const_cast<char*> (program.toRawUTF8()), const_cast<char*> (url.toRawUTF8()), nullptr };

    pid_t child = 0;
    if (posix_spawnp (&child, argv[0], nullptr, nullptr, argv, environ) != 0)
        return;

    // xdg-open may stay until the browser it started closes: reap it on a
    // thread of its own instead of blocking the caller.
    // (The framework's self-deleting launch races its own start lock.) Without
    // a thread to spare the child stays unreaped: nothing worse.
    try
    {
        std::thread ([child]
        {
            int status = 0;
            while (waitpid (child, &status, 0) < 0 && errno == EINTR) {}
        }).detach();
    }
    catch (const std::system_error&) {}
   #else
    juce::URL (url).launchInDefaultBrowser();
   #endif
}

} // namespace lumeth::upd
