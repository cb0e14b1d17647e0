/*
 * Draws pseudo-random numbers from a state kept by each thread, with small maths helpers beside
 * it. The range functions all go through Fraction, and so through RandomDraw, so each value costs
 * one draw and a sequence repeats only if the calls keep their order. A reseed of all threads
 * cannot reach their states directly; it publishes a seed and a number, and each thread compares
 * that number with the last it met before drawing.
 */
#include "core/Random.h"
#include "core/RandomReseed.h"

#include <atomic>
#include <cmath>
#include <cstdint>

namespace
{
    // Each thread starts from the seed 1, as a freshly started C runtime
    // thread would, until it is seeded.
    thread_local uint32_t randomState = 1;

    // A reseed of every thread: its number (0 none yet) and its seed. A
    // thread that has not met the latest one takes its seed at its next draw.
    std::atomic<uint32_t> everySeed{1};
    std::atomic<uint64_t> everyNumber{0};
    // Starts at 0 in a new thread, so a thread started after a reseed of all threads also takes
    // that seed at its first draw.
    thread_local uint64_t everyNumberMet = 0;

    float Fraction()
    {
        // 32768 is a power of two, so the scaling is exact and the largest result, 32767/32768,
        // stays below 1.
        return static_cast<float>(RandomDraw()) * (1.0f / 32768.0f);
    }
}

void SeedRandom(uint32_t seed)
{
    // Marks the latest common reseed as met; otherwise the next draw would replace the seed set
    // here.
    everyNumberMet = everyNumber.load(std::memory_order_acquire);
    randomState = seed;
}

void SeedRandomOnEveryThread(uint32_t seed)
{
    // The seed goes first: the release on the number pairs with the acquire in RandomDraw, so a
    // thread that sees the new number also sees its seed.
    everySeed.store(seed, std::memory_order_relaxed);
    everyNumber.fetch_add(1, std::memory_order_release);
}

int RandomDraw()
{
    const uint64_t number = everyNumber.load(std::memory_order_acquire);
    if (number != everyNumberMet) {
        everyNumberMet = number;
        randomState = everySeed.load(std::memory_order_relaxed);
    }
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. From state 1 the next
    // state is 2745024, and its bits from 16 up give 41.
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7FFFu);
}

float RandomFloat(const float& min, const float& max)
{
    const float r = Fraction();
    return min + r * (max - min);
}

// RandomInt(1, 7) gives 1 to 6; a draw of 16384 makes r 0.5 and the result 4. Equal bounds give
// min but still use up a draw.
int RandomInt(const int& min, const int& max)
{
    const float r = Fraction();
    // The range is formed in 64 bits so that wide ranges cannot overflow.
    const float range = static_cast<float>(static_cast<long long>(max) - min);
    return static_cast<int>(static_cast<long long>(r * range) + min);
}

unsigned RandomUInt(const unsigned& min, const unsigned& max)
{
    const float r = Fraction();
    const unsigned range = max - min;
    // A draw has only 32768 values, so wider ranges are hit in steps: with a range of 65536 only
    // even offsets from min occur.
    const uint64_t step = static_cast<uint64_t>(r * static_cast<float>(range));
    return min + static_cast<unsigned>(step);
}

int RandomIntBelow(int n)
{
    // For n = 6 the largest draw gives 5.9998, cut to 5. An n of 0 gives 0.
    return static_cast<int>(Fraction() * static_cast<float>(n));
}

unsigned RandomUIntBelow(unsigned n)
{
    return static_cast<unsigned>(static_cast<uint64_t>(Fraction() * static_cast<float>(n)));
}

Vector3 RandomPointInBox(const Vector3& a, const Vector3& b)
{
    // Separate statements fix the order of the draws; C++ leaves the order of evaluating
    // constructor arguments open.
    const float rz = Fraction();
    const float ry = Fraction();
    const float rx = Fraction();
    return Vector3(a.x + rx * (b.x - a.x), a.y + ry * (b.y - a.y), a.z + rz * (b.z - a.z));
}

namespace Math
{
    float Abs(float x) { return std::fabs(x); }
    float AbsOf(float x) { return std::fabs(x); }
    int IntAbs(int x) { return x < 0 ? -x : x; }

    int Round(float x)
    {
        // The cast cuts toward zero, so the half is added away from zero: 2.5 gives 3 and -2.5
        // gives -3.
        return x >= 0.0f ? static_cast<int>(x + 0.5f) : static_cast<int>(x - 0.5f);
    }

    // Unlike a plain cast, this goes down for negatives: -1.5 gives -2.
    int Floor(float x) { return static_cast<int>(std::floor(x)); }
    int Sign(float x) { return x > 0.0f ? 1 : (x < 0.0f ? -1 : 0); }
    int IntSign(int x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }
    float Sin(float x) { return std::sin(x); }
    float Cos(float x) { return std::cos(x); }
    float Sqrt(float x) { return std::sqrt(x); }
    float Atan2(float y, float x) { return std::atan2(y, x); }
    float Acos(float x) { return std::acos(x); }

    float Clamp(float low, float high, float value)
    {
        // The low bound is tested first, so with crossed bounds a value under low gives low. A NaN
        // fails both tests and comes back as it is.
        if (low > value)
            return low;
        return high < value ? high : value;
    }

    int IntClamp(int low, int high, int value)
    {
        if (value < low)
            return low;
        if (high < value)
            return high;
        return value;
    }

    float Lerp(const float& a, const float& b, float t)
    {
        if (t <= 0.0f)
            return a;
        // Returning b itself avoids the rounding that a + t * (b - a) can leave at the end.
        if (t >= 1.0f)
            return b;
        return a + t * (b - a);
    }

    int Lerp(const int& a, const int& b, float t)
    {
        if (t <= 0.0f)
            return a;
        if (t >= 1.0f)
            return b;
        // From 10 to 0 at t = 0.25 the product -2.5 is cut to -2, giving 8.
        return a + static_cast<int>(t * static_cast<float>(b - a));
    }
}

bool NearlyEqual(float a, float b, float eps)
{
    // A NaN on either side makes a comparison false, so it equals nothing, itself included.
    return a - eps <= b && b <= a + eps;
}

FPoint LerpPoint(const FPoint& a, const FPoint& b, float t)
{
    return FPoint(Math::Lerp(a.x, b.x, t), Math::Lerp(a.y, b.y, t));
}

std::string BoolToString(bool flag)
{
    return flag ? "true" : "false";
}
