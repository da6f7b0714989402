/*
 * Checks the text of a log line and the way lines are appended, working on real files in the
 * temporary folder. Most tests take an unused path from freshLog, call appendLogLine on it and
 * then judge both the returned bool and the bytes left on disk, so a refusal has to leave the file
 * as it was. The mode and partial write tests change settings of the whole process (umask, file
 * size limit, signal handler) and put them back before checking the result.
 */
#include <gtest/gtest.h>

#include "FifoTrap.h"
#include "LogFile.h"

#include <regex>
#include <set>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumeth;

namespace
{
    // Takes the bytes as they are, so CR LF endings can be compared exactly. A file that can't be
    // read gives an empty string.
    juce::String fileText (const juce::File& f)
    {
        juce::MemoryBlock bytes;
        f.loadFileAsData (bytes);
        return bytes.toString();
    }

    // Only the path is prepared: the file doesn't exist until a test creates it. Leftovers of an
    // earlier run must go, since appending would add to them and link or mkfifo would fail on a
    // name already taken.
    juce::File freshLog (const char* name)
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
        f.deleteFile();
        return f;
    }
}

TEST (LogFile, LineFormat)
{
    // The counter is in milliseconds and printed modulo 100000: 148213 gives +48213ms, 100000
    // gives +0ms and 99999 is the largest value shown.
    struct Case { int h, m, s; juce::uint32 counter; const char* text; const char* line; };
    const Case cases[] {
        { 14, 5, 9, 48213, "editor created", "14:05:09 +48213ms  editor created\r\n" },
        { 9, 0, 7, 148213, "x", "9:00:07 +48213ms  x\r\n" },               // hour without a leading zero, counter wraps
        { 0, 59, 59, 100000, "", "0:59:59 +0ms  \r\n" },
        { 23, 10, 0, 99999, "a\nb", "23:10:00 +99999ms  a\r\nb\r\n" },       // bare LF becomes CR LF
        { 23, 10, 0, 5, "a\r\nb\n", "23:10:00 +5ms  a\r\nb\r\n\r\n" },       // CR LF kept as it is
        { 1, 2, 3, 42, "h\xc3\xa9", "1:02:03 +42ms  h\xc3\xa9\r\n" },        // UTF-8
    };
    for (const auto& c : cases)
    {
        // Months count from 0, so this is January. The final true builds the time from local
        // hours, which keeps the expected text independent of the machine's time zone.
        const juce::Time t (2026, 0, 5, c.h, c.m, c.s, 0, true);
        EXPECT_EQ (formatLogLine (juce::String::fromUTF8 (c.text), t, c.counter).toStdString(), std::string (c.line))
            << c.line;
    }
}

TEST (LogFile, LogLivesInTheTemporaryFolder)
{
    EXPECT_EQ (logFile().getFileName(), juce::String ("lumeth-gl.log"));
    EXPECT_EQ (logFile().getParentDirectory(), juce::File::getSpecialLocation (juce::File::tempDirectory));
}

TEST (LogFile, AppendsAndNeverTruncates)
{
    const auto f = freshLog ("append.log");
    ASSERT_TRUE (appendLogLine (f, "one\r\n"));
    ASSERT_TRUE (appendLogLine (f, "two\r\n"));
    EXPECT_EQ (fileText (f), juce::String ("one\r\ntwo\r\n"));
}

TEST (LogFile, LinesFromTwoThreadsStayWhole)
{
    const auto f = freshLog ("threads.log");
    constexpr int perThread = 1500;
    // Long lines make it more likely that two writers would be caught interleaving.
    const juce::String padding = juce::String::repeatedString ("=", 200);

    // No result is checked inside the threads; a line that failed to be written shows up later as
    // a wrong line count. Everything is captured by reference, so both joins must come before the
    // file is read.
    auto writer = [&] (char who)
    {
        for (int i = 0; i < perThread; ++i)
            appendLogLine (f, formatLogLine (juce::String::charToString (who) + juce::String (i) + " " + padding,
                                             juce::Time::getCurrentTime(), juce::Time::getMillisecondCounter()));
    };
    std::thread a (writer, 'a'), b (writer, 'b');
    a.join();
    b.join();

    // The group captures the writer's letter and its running number, for example a17, which
    // identifies each line uniquely.
    const std::regex whole ("[0-9]{1,2}:[0-5][0-9]:[0-5][0-9] \\+[0-9]{1,5}ms  ([ab][0-9]+) ={200}");
    juce::StringArray lines;
    lines.addTokens (fileText (f), "\n", "");
    ASSERT_EQ (lines.size(), 2 * perThread + 1);   // the last "line" is what follows the final LF
    EXPECT_TRUE (lines[lines.size() - 1].isEmpty());

    std::set<std::string> seen;
    for (int i = 0; i < lines.size() - 1; ++i)
    {
        ASSERT_TRUE (lines[i].endsWithChar ('\r')) << i;
        const auto line = lines[i].dropLastCharacters (1).toStdString();
        std::smatch m;
        ASSERT_TRUE (std::regex_match (line, m, whole)) << line;
        seen.insert (m[1].str());
    }
    // The set drops duplicates, so together with the line count, 3000 distinct keys prove that no
    // line was lost or written twice.
    EXPECT_EQ (seen.size(), (size_t) (2 * perThread));
}

TEST (LogFile, DoesNotFollowASymbolicLink)
{
    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto target = dir.getChildFile ("elsewhere.txt");
    ASSERT_TRUE (target.replaceWithText ("keep"));
    const auto link = freshLog ("linked.log");
    // The target already holds text, so a write that went through the link would be visible in it.
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    EXPECT_FALSE (appendLogLine (link, "line\r\n"));
    EXPECT_EQ (target.loadFileAsString(), juce::String ("keep"));
    EXPECT_TRUE (link.isSymbolicLink());
}

TEST (LogFile, CreatedForItsOwnerOnly)
{
    const auto f = freshLog ("mode.log");
    // With the mask at 0 the file gets exactly the mode asked for. Under a mask of 077 even a
    // request for 0666 would end up as 0600 and the test would prove nothing.
    const auto oldMask = ::umask (0);
    const bool written = appendLogLine (f, "line\r\n");
    ::umask (oldMask);
    ASSERT_TRUE (written);

    struct stat st {};
    ASSERT_EQ (::stat (f.getFullPathName().toRawUTF8(), &st), 0);
    // 07777 strips the file type bits and keeps the permissions along with setuid, setgid and
    // sticky.
    EXPECT_EQ (st.st_mode & 07777, 0600u);
}

TEST (LogFile, AnythingButARegularFileDropsTheLineWithoutWaiting)
{
    // Nobody reads the FIFO: a blocking open would wait for ever.
    {
        const auto f = freshLog ("fifo.log");
        fifotest::FifoTrap trap (f);
        trap.expectWriter();
        ASSERT_TRUE (trap.ready());
        EXPECT_FALSE (appendLogLine (f, "line\r\n"));
        trap.disarm();
        EXPECT_FALSE (trap.sprung()) << "the writer waited on the FIFO";
    }

    // Someone reads it: the line must not go there either.
    {
        const auto f = freshLog ("read-fifo.log");
        ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0);
        // Without O_NONBLOCK this open would itself wait for a writer. With a reader present, a
        // non-blocking open for writing succeeds, so the refusal can't come from the open failing
        // for want of one.
        const int reader = ::open (f.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE (reader, 0);
        EXPECT_FALSE (appendLogLine (f, "line\r\n"));
        char buffer[16];
        // 0 means no writer is connected and -1 that nothing is there to read; either way no byte
        // arrived.
        EXPECT_LE (::read (reader, buffer, sizeof (buffer)), 0);
        ::close (reader);
        f.deleteFile();
    }

    // A device.
    EXPECT_FALSE (appendLogLine (juce::File ("/dev/null"), "line\r\n"));
}

// In a shared temporary folder: a file with a second name (a hard link), or
// one of another user's, is never appended to.
TEST (LogFile, OnlyAFileOfItsOwnWithOneNameIsWritten)
{
    const auto f = freshLog ("linked-hard.log");
    ASSERT_TRUE (f.replaceWithText ("keep\r\n"));
    const auto other = freshLog ("other-name.txt");
    // The file now has a link count of 2, and both names lead to the same content.
    ASSERT_EQ (::link (f.getFullPathName().toRawUTF8(), other.getFullPathName().toRawUTF8()), 0);
    EXPECT_FALSE (appendLogLine (f, "line\r\n"));
    EXPECT_EQ (fileText (other), juce::String ("keep\r\n"));
    other.deleteFile();

    // With the other name gone it is the log's own again.
    EXPECT_TRUE (appendLogLine (f, "line\r\n"));
    EXPECT_EQ (fileText (f), juce::String ("keep\r\nline\r\n"));

    // Only root can give a file away. Root may also open it whatever its permissions, so the
    // refusal has to come from a check of the owner.
    if (::geteuid() == 0)
    {
        const auto foreign = freshLog ("foreign.log");
        ASSERT_TRUE (foreign.replaceWithText ("theirs\r\n"));
        ASSERT_EQ (::chown (foreign.getFullPathName().toRawUTF8(), 12345, 12345), 0);
        EXPECT_FALSE (appendLogLine (foreign, "line\r\n"));
        EXPECT_EQ (fileText (foreign), juce::String ("theirs\r\n"));
        foreign.deleteFile();
    }
    f.deleteFile();
}

// A line the disk takes only in part (here: a file size limit ten bytes on)
// leaves nothing of itself, so the next line starts on a line of its own.
TEST (LogFile, ALinePartlyWrittenIsTakenOffAgain)
{
    const auto f = freshLog ("full.log");
    ASSERT_TRUE (appendLogLine (f, "first\r\n"));
    const auto before = f.getSize();

    rlimit old {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &old), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it turns
    // into an ordinary write error.
    const auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit limit = old;
    // The file holds 7 bytes, so the limit is 17, and of the 30 bytes in the next line only 10
    // fit. Just the soft limit is lowered, because an unprivileged process couldn't raise the hard
    // one again.
    limit.rlim_cur = (rlim_t) before + 10;
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &limit), 0);
    const bool written = appendLogLine (f, "a line longer than ten bytes\r\n");
    ::setrlimit (RLIMIT_FSIZE, &old);
    std::signal (SIGXFSZ, oldHandler);

    EXPECT_FALSE (written);
    EXPECT_EQ (fileText (f), juce::String ("first\r\n"));
    ASSERT_TRUE (appendLogLine (f, "next\r\n"));
    EXPECT_EQ (fileText (f), juce::String ("first\r\nnext\r\n"));
    f.deleteFile();
}
