/*
 * Checks the cache of uniform locations against a fake driver that counts how often it is asked.
 * The count shows whether an answer came from the cache or from the driver, while the returned
 * number shows which program and name it belongs to.
 */
#include "gl/UniformCache.h"

#include <gtest/gtest.h>

#include <string>

using lumeth::gl::UniformCache;

namespace
{
// Shared by both tests, so each sets it to zero before its first lookup.
int driverCalls = 0;

// A driver whose locations tell which program and name they came from.
GLint fakeDriver (GLuint program, const char* name)
{
    ++driverCalls;
    // Program 2 with "R" gives 2000 + 82 = 2082.
    return std::string (name) == "missing" ? -1 : (GLint) (program * 1000 + (GLuint) name[0]);
}
} // namespace

TEST (UniformCache, AsksOncePerProgramAndNameComparingTheText)
{
    driverCalls = 0;
    UniformCache cache (fakeDriver);
    EXPECT_EQ (cache.locate (1, "R"), 1000 + 'R');
    EXPECT_EQ (cache.locate (2, "R"), 2000 + 'R');
    EXPECT_EQ (driverCalls, 2);

    char sameText[] = "R";   // another pointer, the same text
    EXPECT_EQ (cache.locate (1, sameText), 1000 + 'R');
    EXPECT_EQ (cache.locate (1, "missing"), -1);
    EXPECT_EQ (cache.locate (1, "missing"), -1) << "a missing uniform is cached too";
    // Two calls from above plus one for the first "missing".
    EXPECT_EQ (driverCalls, 3);
    EXPECT_EQ (cache.size(), 3);

    cache.clear();   // a new context: nothing is trusted
    EXPECT_EQ (cache.locate (1, "R"), 1000 + 'R');
    EXPECT_EQ (driverCalls, 4);
}

TEST (UniformCache, BeyondNinetySixEntriesLooksUpEveryTime)
{
    driverCalls = 0;
    UniformCache cache (fakeDriver);
    for (GLuint p = 1; p <= (GLuint) UniformCache::capacity; ++p)
        cache.locate (p, "T");
    EXPECT_EQ (cache.size(), UniformCache::capacity);
    EXPECT_EQ (driverCalls, UniformCache::capacity);

    // The cache is full, so both lookups reach the driver and neither is stored.
    EXPECT_EQ (cache.locate (500, "T"), 500000 + 'T');
    EXPECT_EQ (cache.locate (500, "T"), 500000 + 'T');
    EXPECT_EQ (driverCalls, UniformCache::capacity + 2);
    EXPECT_EQ (cache.size(), UniformCache::capacity);

    cache.locate (96, "T");   // still served from the cache
    EXPECT_EQ (driverCalls, UniformCache::capacity + 2);
}
