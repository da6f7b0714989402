#include "UpdatePage.h"
#include "UpdateSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace lumeth::upd;

TEST (UpdatePage, OpensOnlyAPlainHttpsAddressElseTheProductPage)
{
    struct Case { const char* url; bool used; };
    const Case cases[] {
        { "https://x", true },
        { "https://x/lumeth/2.1?from=app#notes", true },
        { "https://x:8443/get", true },
        { "https://[::1]/get", true },
        { "http://x", false },
        { "HTTPS://x", false },
        { " https://x", false },
        { "https://x ", false },
        { "https://", false },
        { "https:///x", false },
        { "https://:443/x", false },
        { "https://user@/x", false },
        { "https://[]/x", false },
        { "https://x/$(reboot)", false },
        { "https://x/`id`", false },
        { "https://x/\"a", false },
        { "https://x/'a", false },
        { "https://x/a\\b", false },
        { "https://x/a\nb", false },
        { "https://x/a\tb", false },
        { "https://x/a\x7f" "b", false },
        { "", false },
        // "https://" anywhere but at the start.
        { "http://x/?u=https://y", false },
        { "http://example.com/?u=https://y", false },
        { "file:///https://x", false },
        { "xhttps://x", false },
        { "javascript://https://x", false },
        // White space beyond ASCII and invisible marks: a no-break space, the
        // line separator, the right-to-left override, a zero-width space.
        { "https://x/a\xc2\xa0" "b", false },
        { "https://x/a\xe2\x80\xa8" "b", false },
        { "https://x/\xe2\x80\xae" "fdp.exe", false },
        { "https://x\xe2\x80\x8b.com/", false },
        { "https://x/caf\xc3\xa9", true }, // other non-ASCII letters stay
    };
    for (const auto& c : cases)
    {
        UpdateStatus status;
        status.done = status.newer = true;
        status.url = juce::String::fromUTF8 (c.url);

        std::vector<juce::String> opened;
        openUpdatePage (status, [&opened] (const juce::String& url) { opened.push_back (url); });

        ASSERT_EQ (opened.size(), 1u) << c.url;
        EXPECT_EQ (opened[0], c.used ? status.url : juce::String (productPageUrl)) << c.url;
    }
}

TEST (UpdatePage, EveryTypographicSpaceIsRefusedTheHyphenAfterThemIsNot)
{
    // U+2000 (en quad) to U+200A (hair space) are all spaces; U+2010, a
    // hyphen, is an ordinary character.
    for (juce::juce_wchar c = 0x2000; c <= 0x2010; ++c)
    {
        if (c >= 0x200b && c <= 0x200f)
            continue; // the zero widths and direction marks, refused as invisible marks
        const auto url = juce::String ("https://x/a") + juce::String::charToString (c) + "b";
        EXPECT_EQ (isOpenablePageUrl (url), c == 0x2010) << "U+" << juce::String::toHexString ((int) c);
    }
}

TEST (UpdatePage, TheProductsOwnAddressesAreHttpsAndOpenable)
{
    EXPECT_TRUE (juce::String (productPageUrl).startsWith ("https://"));
    EXPECT_TRUE (juce::String (versionFeedUrl).startsWith ("https://"));
    // The fallback has to pass the same test as an address from the feed.
    EXPECT_TRUE (isOpenablePageUrl (productPageUrl));
}

namespace
{
    // Child processes of this one, running or ended but not reaped.
    int childProcesses()
    {
        int children = 0;
        const auto self = juce::String (getpid());
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
        {
            // Only the folders with a number for a name are processes.
            if (! entry.getFile().getFileName().containsOnly ("0123456789"))
                continue;
            // /proc files report no size, and one may vanish while it is read.
            char buffer[512] {};
            const int fd = ::open (entry.getFile().getChildFile ("stat").getFullPathName().toRawUTF8(), O_RDONLY);
            if (fd < 0)
                continue;
            const auto got = ::read (fd, buffer, sizeof (buffer) - 1);
            ::close (fd);
            // A failed read gives -1, taken here as 0, so the text is empty and the entry is not
            // counted.
            const juce::String stat (buffer, (size_t) std::max<ssize_t> (got, 0));
            // "pid (name) state ppid ...": the name may hold spaces, so read after the last ')'.
            const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
            // For "12 (my prog) S 7 ..." the fields are "S", "7" and so on, so the second is the
            // parent's id. An ended child that was not reaped keeps its entry and still counts.
            if (fields.size() > 1 && fields[1] == self)
                ++children;
        }
        return children;
    }
}

TEST (UpdatePage, TheBrowserStartsWithTheAddressAsOneArgumentAndIsReaped)
{
    // A stand-in "xdg-open" first on the search path records its arguments.
    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fake-browser");
    ASSERT_TRUE (dir.createDirectory());
    const auto record = dir.getChildFile ("args");
    const auto program = dir.getChildFile ("xdg-open");
    // The script writes to a ".part" file and then renames it, so once "args" exists it is
    // complete. Line ends are plain LF, because a CR would become part of the interpreter's name
    // in the first line.
    ASSERT_TRUE (program.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + record.getFullPathName()
                                          + ".part\" && mv \"" + record.getFullPathName() + ".part\" \""
                                          + record.getFullPathName() + "\"\n",
                                          false, false, "\n"));
    ASSERT_TRUE (program.setExecutePermission (true));
    // The folder comes first so that the script is found before any real xdg-open; the other two
    // are kept for the commands it uses, such as mv.
    setenv ("PATH", (dir.getFullPathName() + ":/usr/bin:/bin").toRawUTF8(), 1);

    // A shell would split this at ";" and "&" and run the rest.
    const juce::String url ("https://x/get?a=1&b=2;touch%20y|z");
    openInBrowser (url);

    // The program runs in a process of its own, so its record is awaited, for up to 10 s.
    for (int i = 0; i < 1000 && ! record.existsAsFile(); ++i)
        juce::Thread::sleep (10);
    ASSERT_TRUE (record.existsAsFile());
    // The script wrote its argument count and then the first argument: "1" and the unbroken
    // address show that no shell split it.
    EXPECT_EQ (record.loadFileAsString(), "1\n" + url + "\n");

    // Once it has ended, nothing of it stays: an unreaped child would.
    for (int i = 0; i < 1000 && childProcesses() > 0; ++i)
        juce::Thread::sleep (10);
    // Every child of this process is counted, so no other may be running here.
    EXPECT_EQ (childProcesses(), 0);
}
