#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

#if defined(_WIN32)
 #include <windows.h>
#endif

namespace lumeth::test
{

// Sets (or, with nullptr, removes) a variable of this process's environment
// where both the C library's getenv and the system's own lookup see it: on
// Windows those are two copies, and the product reads the system's.
inline void setEnv (const char* name, const char* value)
{
   #if defined(_WIN32)
    _putenv_s (name, value != nullptr ? value : "");
    SetEnvironmentVariableA (name, value);
   #else
    if (value != nullptr)
        setenv (name, value, 1);
    else
        unsetenv (name);
   #endif
}

// The per-user application-data folder as the system names it, found apart
// from the product's lookup: $HOME/.config on Linux, %APPDATA% (the roaming
// folder) on Windows.
inline juce::File userDataFolderFromEnvironment()
{
   #if defined(_WIN32)
    const char* appData = std::getenv ("APPDATA");
    return juce::File (juce::String (appData != nullptr ? appData : ""));
   #else
    const char* home = std::getenv ("HOME");
    return juce::File (juce::String (home != nullptr ? home : "")).getChildFile (".config");
   #endif
}

// Whether this Windows program runs under Wine. Wine's HTTP client neither
// gives up on a server that never answers when its receive limit passes nor
// when its handle is closed from another thread (Windows documents both),
// so tests of a feed that hangs before its headers cannot pass there.
inline bool runningUnderWine()
{
   #if defined(_WIN32)
    const HMODULE ntdll = GetModuleHandleA ("ntdll.dll");
    return ntdll != nullptr && GetProcAddress (ntdll, "wine_get_version") != nullptr;
   #else
    return false;
   #endif
}

// A new folder of this process's own in the temporary folder; an invalid
// File when none could be made.
inline juce::File makePrivateFolder (const char* name)
{
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto folder = temp.getChildFile (juce::String (name) + "-"
                                               + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        if (! folder.exists() && folder.createDirectory().wasOk())
            return folder;
    }
    return {};
}

} // namespace lumeth::test
