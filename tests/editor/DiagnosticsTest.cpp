#include <gtest/gtest.h>

#include "Diagnostics.h"
#include "LogFile.h"

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace lumeth;

// The readers keep what they read first for the whole process, so each case
// runs in a fresh copy of this test program, started with the environment of
// the case. The child half reads its expectations from LUMETH_EXPECT_*.

namespace
{
    const char* childFilter = "--gtest_filter=DiagnosticsChild.*";

    std::string envOr (const char* name, const char* fallback)
    {
        const char* v = std::getenv (name);
        return v != nullptr ? v : fallback;
    }

    // Runs this program's child half with the LUMETH_ variables replaced by vars
    // (name=value entries); returns its exit status.
    int runChild (const std::vector<std::string>& vars)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            if (std::string (*e).rfind ("LUMETH_", 0) != 0)
                env.emplace_back (*e);
        env.insert (env.end(), vars.begin(), vars.end());

        std::vector<char*> envp;
        for (auto& s : env)
            envp.push_back (s.data());
        envp.push_back (nullptr);

        const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
        std::string filter = childFilter;
        char* argv[] { const_cast<char*> (exe.c_str()), filter.data(), nullptr };

        pid_t pid = 0;
        if (posix_spawn (&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
            return -1;
        int status = 0;
        if (waitpid (pid, &status, 0) != pid)
            return -1;
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }
}

TEST (DiagnosticsChild, ReadsOnceAndLogs)
{
    if (std::getenv ("LUMETH_EXPECT_DEMO") == nullptr)
        GTEST_SKIP() << "runs only as the child of DiagnosticsEnvironment";

    const bool demo = envOr ("LUMETH_EXPECT_DEMO", "") == "1";
    const juce::String path (envOr ("LUMETH_EXPECT_SNAP", ""));
    const float at = (float) std::atof (envOr ("LUMETH_EXPECT_AT", "").c_str());

    EXPECT_EQ (isDemoMode(), demo);
    EXPECT_EQ (snapPath(), path);
    EXPECT_EQ (snapAtSeconds(), at);

    // Later changes are not seen.
    ::setenv ("LUMETH_DEMO", demo ? "0" : "1", 1);
    ::setenv ("LUMETH_SNAP", "/changed.png", 1);
    ::setenv ("LUMETH_SNAP_AT", "99", 1);
    EXPECT_EQ (isDemoMode(), demo);
    EXPECT_EQ (snapPath(), path);
    EXPECT_EQ (snapAtSeconds(), at);

    logLine ("first");
    logLine ("two\nparts");
    const auto log = logFile();
    if (! demo)
    {
        EXPECT_FALSE (log.exists());
        return;
    }
    const auto text = log.loadFileAsString().toStdString();
    const std::string stamp = "[0-9]{1,2}:[0-5][0-9]:[0-5][0-9] \\+[0-9]{1,5}ms  ";
    EXPECT_TRUE (std::regex_match (text, std::regex (stamp + "first\r\n" + stamp + "two\r\nparts\r\n"))) << text;
}

TEST (DiagnosticsEnvironment, EachVariableIsReadOncePerProcess)
{
    struct Case { std::vector<std::string> vars; };
    const Case cases[] {
        { { "LUMETH_DEMO=1", "LUMETH_SNAP=/snaps/a.png", "LUMETH_SNAP_AT=2.5",
            "LUMETH_EXPECT_DEMO=1", "LUMETH_EXPECT_SNAP=/snaps/a.png", "LUMETH_EXPECT_AT=2.5" } },
        // set but empty counts as absent
        { { "LUMETH_DEMO=", "LUMETH_SNAP=", "LUMETH_SNAP_AT=",
            "LUMETH_EXPECT_DEMO=0", "LUMETH_EXPECT_SNAP=", "LUMETH_EXPECT_AT=4" } },
        // unset
        { { "LUMETH_EXPECT_DEMO=0", "LUMETH_EXPECT_SNAP=", "LUMETH_EXPECT_AT=4" } },
        // not exactly "1"; not a number
        { { "LUMETH_DEMO=true", "LUMETH_SNAP_AT=soon",
            "LUMETH_EXPECT_DEMO=0", "LUMETH_EXPECT_SNAP=", "LUMETH_EXPECT_AT=0" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (runChild (c.vars), 0) << c.vars.front();
}
