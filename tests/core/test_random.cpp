/*
 * Checks the random draws, their ranges and the small scalar helpers that go with them. The
 * generator state belongs to a thread and outlives a test, so tests that depend on the numbers
 * seed first. Reseeding every thread also changes where new threads start, and the test that does
 * so sets that back to 1 at its end.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/Random.h"
#include "core/RandomReseed.h"

TEST(FoundationRandom, FifteenBitSequence)
{
    SeedRandom(1);
    // Exact numbers, not just their spread: anything that replays a seed depends on this sequence.
    EXPECT_EQ(41, RandomDraw());
    EXPECT_EQ(18467, RandomDraw());
    EXPECT_EQ(6334, RandomDraw());
    EXPECT_EQ(26500, RandomDraw());

    SeedRandom(12345);
    std::vector<int> first;
    for (int i = 0; i < 5; ++i)
        first.push_back(RandomDraw());
    SeedRandom(12345);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(first[i], RandomDraw());
}

TEST(FoundationRandom, EachThreadHasItsOwnState)
{
    // Seeds and advances this thread first, so that shared state would show up in the other
    // thread's numbers.
    SeedRandom(777);
    RandomDraw();
    std::vector<int> other;
    std::thread t([&] {
        for (int i = 0; i < 3; ++i)
            other.push_back(RandomDraw());
    });
    t.join();
    // A new thread starts from seed 1, untouched by this thread's seed.
    EXPECT_EQ((std::vector<int>{41, 18467, 6334}), other);
}

TEST(FoundationRandom, ReseedingEveryThreadReachesRunningAndLaterThreads)
{
    SeedRandom(3);
    // A braced list is evaluated left to right, so the three draws land in order.
    const std::vector<int> expected = {RandomDraw(), RandomDraw(), RandomDraw()};

    // A thread that has drawn from its own seed, waiting while we reseed.
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by the mutex: 1 means the thread has drawn from its own seed, 2 means the reseed is
    // done. Without this handshake the reseed could come before the thread's own SeedRandom and be
    // overwritten by it.
    int step = 0;
    std::vector<int> running;
    std::thread t([&] {
        SeedRandom(777);
        RandomDraw();
        std::unique_lock<std::mutex> lock(mutex);
        step = 1;
        changed.notify_all();
        changed.wait(lock, [&] { return step == 2; });
        for (int i = 0; i < 3; ++i)
            running.push_back(RandomDraw());
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return step == 1; });
    }
    // Moves this thread off seed 3, so the draws into "here" prove that the caller is reseeded
    // too.
    SeedRandom(12345);
    RandomDraw();
    SeedRandomOnEveryThread(3);
    {
        // Changing step under the lock keeps the waiter from missing it between its check and its
        // sleep, and makes the reseed happen before the thread's next draws.
        std::lock_guard<std::mutex> lock(mutex);
        step = 2;
    }
    changed.notify_all();
    t.join();
    EXPECT_EQ(expected, running);

    std::vector<int> later, here;
    std::thread([&] {
        for (int i = 0; i < 3; ++i)
            later.push_back(RandomDraw());
    }).join();
    EXPECT_EQ(expected, later);
    for (int i = 0; i < 3; ++i)
        here.push_back(RandomDraw());
    EXPECT_EQ(expected, here);

    // A thread's own seed after the reseed holds.
    SeedRandom(1);
    EXPECT_EQ(41, RandomDraw());
    // New threads start from 1 again for the tests after this one.
    SeedRandomOnEveryThread(1);
}

TEST(FoundationRandom, RangesStayInside)
{
    SeedRandom(99);
    std::set<int> ints, reversed;
    std::set<unsigned> uints;
    for (int i = 0; i < 200000; ++i)
    {
        const int a = RandomInt(0, 10);
        ASSERT_GE(a, 0);
        ASSERT_LT(a, 10);
        ints.insert(a);
        // The first bound is included and the second is not, whichever is larger, so (10, 0)
        // yields 10 down to 1 and never 0.
        reversed.insert(RandomInt(10, 0));
        // Both bounds lie above the largest 32-bit int, so arithmetic that slips into signed
        // values would leave the range.
        const unsigned u = RandomUInt(4000000000u, 4000000010u);
        ASSERT_GE(u, 4000000000u);
        ASSERT_LT(u, 4000000010u);
        uints.insert(u);
        const float f = RandomFloat(-2.0f, 3.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LT(f, 3.0f);
        ASSERT_LT(RandomIntBelow(7), 7);
        ASSERT_LT(RandomUIntBelow(7u), 7u);
    }
    EXPECT_EQ(10u, ints.size());
    EXPECT_EQ(10u, uints.size());
    // From 10 down to 1.
    EXPECT_EQ(1, *reversed.begin());
    EXPECT_EQ(10, *reversed.rbegin());
    EXPECT_EQ(10u, reversed.size());

    for (int i = 0; i < 100; ++i)
    {
        // An empty range returns its bound.
        EXPECT_EQ(5, RandomInt(5, 5));
        EXPECT_EQ(1.0f, RandomFloat(1.0f, 1.0f));
    }
}

TEST(FoundationRandom, PointInBoxDrawsZThenYThenX)
{
    SeedRandom(5);
    // Separate statements fix the order of the draws. Dividing by 32768, one more than the largest
    // 15-bit value, keeps each result below 1.
    const float rz = RandomDraw() / 32768.0f;
    const float ry = RandomDraw() / 32768.0f;
    const float rx = RandomDraw() / 32768.0f;
    SeedRandom(5);
    const Vector3 p = RandomPointInBox(Vector3(0, 10, 100), Vector3(1, 20, 200));
    EXPECT_FLOAT_EQ(rx, p.x);
    EXPECT_FLOAT_EQ(10 + ry * 10, p.y);
    // The low corner plus the fraction of the edge: 100 + rz * (200 - 100).
    EXPECT_FLOAT_EQ(100 + rz * 100, p.z);
}

TEST(FoundationRandom, ScalarFunctions)
{
    struct RoundCase { float x; int round, floor; };
    // Halves round away from zero, so -0.5 gives -1 while -0.4 gives 0. Floor goes down, not
    // towards zero: -0.4 gives -1.
    const RoundCase rounds[] = {
        {2.5f, 3, 2}, {-2.5f, -3, -3}, {-0.4f, 0, -1}, {-0.5f, -1, -1},
        {0.49f, 0, 0}, {7.0f, 7, 7}, {-7.0f, -7, -7},
    };
    for (const RoundCase& c : rounds)
    {
        EXPECT_EQ(c.round, Math::Round(c.x)) << c.x;
        EXPECT_EQ(c.floor, Math::Floor(c.x)) << c.x;
    }

    struct ClampCase { float low, high, value, result; };
    // With low above high the low bound is tested first: 1.5 is below 2 and gives 2, while 3 is
    // not below 2 but above 1 and gives 1.
    const ClampCase clamps[] = {
        {0, 1, 1.5f, 1}, {0, 1, -1, 0}, {0, 1, 0.5f, 0.5f},
        {2, 1, 1.5f, 2}, {2, 1, 3, 1},   // low above high
    };
    for (const ClampCase& c : clamps)
        EXPECT_EQ(c.result, Math::Clamp(c.low, c.high, c.value)) << c.low << " " << c.high << " " << c.value;
    EXPECT_EQ(0, Math::IntClamp(0, 10, -5));
    EXPECT_EQ(10, Math::IntClamp(0, 10, 50));
    EXPECT_EQ(2, Math::IntClamp(2, 1, 0));

    const float a = 2.0f, b = 4.0f;
    // This Lerp clamps t to 0..1, unlike the Lerp for vectors and matrices.
    EXPECT_EQ(b, Math::Lerp(a, b, 1.5f));
    EXPECT_EQ(a, Math::Lerp(a, b, -0.1f));
    EXPECT_EQ(3.0f, Math::Lerp(a, b, 0.5f));
    EXPECT_EQ(2, Math::Lerp(0, 3, 0.9f));    // integer form truncates
    EXPECT_EQ(FPoint(1.0f, 5.0f), LerpPoint(FPoint(0, 0), FPoint(2, 10), 0.5f));
    EXPECT_EQ(FPoint(2.0f, 10.0f), LerpPoint(FPoint(0, 0), FPoint(2, 10), 3.0f));

    EXPECT_EQ(-1, Math::Sign(-0.1f));
    EXPECT_EQ(0, Math::Sign(0.0f));
    EXPECT_EQ(1, Math::IntSign(9));
    EXPECT_EQ(5, Math::IntAbs(-5));
    EXPECT_EQ(1.5f, Math::AbsOf(-1.5f));

    EXPECT_TRUE(NearlyEqual(1.0f, 1.5f, 0.5f));
    EXPECT_FALSE(NearlyEqual(1.0f, 1.5001f, 0.5f));
    EXPECT_EQ("true", BoolToString(true));
    EXPECT_EQ("false", BoolToString(false));
}
