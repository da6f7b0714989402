#include <gtest/gtest.h>

#include "KeyModeAnimation.h"

using lumeth::KeyModeAnimation;

namespace
{
    // Ranks 0..11 in pitch order: key i flies i-th.
    KeyModeAnimation inPitchOrder()
    {
        KeyModeAnimation a;
        int rank[12];
        for (int i = 0; i < 12; ++i)
            rank[i] = i;
        a.setRanks (rank);
        return a;
    }
}

// The moves ease in and out, so each is half done at half its time: the blend
// takes 0.56 s in and 0.42 s out; key i comes in 40 ms after the one ranked
// before it over 0.46 s, and leaves in reverse rank order, 20 ms apart, over 0.3 s.
TEST (KeyModeAnimation, MovesTakeTheirTimesAndTheKeysTheirTurns)
{
    auto a = inPitchOrder();
    a.snapTo (false);
    EXPECT_EQ (a.keyBlendAt (0.0), 0.0f);
    EXPECT_EQ (a.keyAnim (5, 0.0), 0.0f);

    a.retarget (true, 10.0);
    struct Case { double t; int key; float blend, appear; };
    const Case in[] {
        { 10.0, 0, 0.0f, 0.0f },
        { 10.28, 0, 0.5f, 0.0f },       // the blend half done
        { 10.56, 0, 1.0f, 1.0f },
        { 10.0 + 3 * 0.04 + 0.23, 3, -1.0f, 0.5f },
        { 10.0 + 11 * 0.04 + 0.23, 11, -1.0f, 0.5f },
    };
    for (const auto& c : in)
    {
        if (c.blend >= 0.0f)
        {
            EXPECT_NEAR (a.keyBlendAt (c.t), c.blend, 1e-5) << c.t;
        }
        if (c.t != 10.28)
        {
            EXPECT_NEAR (a.keyAnim (c.key, c.t), c.appear, 1e-5) << c.t << " key " << c.key;
        }
    }
    EXPECT_GT (a.keyAnim (0, 10.28), 0.5f) << "key 0 started first and is past half";

    a.retarget (false, 20.0);
    EXPECT_NEAR (a.keyBlendAt (20.21), 0.5f, 1e-5);
    EXPECT_NEAR (a.keyBlendAt (20.42), 0.0f, 1e-5);
    EXPECT_NEAR (a.keyAnim (11, 20.15), 0.5f, 1e-5) << "the last in is the first out";
    EXPECT_NEAR (a.keyAnim (0, 20.0 + 11 * 0.02 + 0.15), 0.5f, 1e-5);
}

// A new target mid-move starts from what shows, without a jump.
TEST (KeyModeAnimation, ATurnMidMoveStartsFromWhatShows)
{
    auto a = inPitchOrder();
    a.snapTo (false);
    a.retarget (true, 0.0);
    const float shown = a.keyBlendAt (0.28);
    const float key5 = a.keyAnim (5, 0.28);
    a.retarget (false, 0.28);
    EXPECT_EQ (a.keyBlendAt (0.28), shown);
    EXPECT_EQ (a.keyAnim (5, 0.28), key5);
    EXPECT_NEAR (a.keyBlendAt (0.28 + 0.42), 0.0f, 1e-6);

    a.snapTo (true);
    EXPECT_EQ (a.keyBlendAt (0.3), 1.0f);
    EXPECT_EQ (a.keyAnim (11, 0.3), 1.0f);
}
