#pragma once

// Random values in ranges and small scalar helpers.
//
// The generator is a 15-bit linear congruential one (values 0..32767) with
// one state per thread. Every range function turns one draw into
// r = draw / 32768 (0 <= r < 1) and uses it as a fraction of the range.

#include <cstdint>
#include <string>

#include "core/Types.h"

// Reseeds the calling thread's generator.
void SeedRandom(uint32_t seed);
// One draw of the calling thread's generator, 0..32767.
int RandomDraw();

// min + r * (max - min).
float RandomFloat(const float& min, const float& max);
// min + trunc(r * (max - min)): from min up to max - 1.
int RandomInt(const int& min, const int& max);
// min + trunc(r * (max - min)), the range taken as unsigned.
unsigned RandomUInt(const unsigned& min, const unsigned& max);
int RandomIntBelow(int n);
unsigned RandomUIntBelow(unsigned n);
// Each coordinate a + r * (b - a); z is drawn first, then y, then x.
Vector3 RandomPointInBox(const Vector3& a, const Vector3& b);

namespace Math
{
    float Abs(float x);
    float AbsOf(float x);
    int IntAbs(int x);
    // Halves round away from zero.
    int Round(float x);
    int Floor(float x);
    int Sign(float x);
    int IntSign(int x);
    float Sin(float x);
    float Cos(float x);
    float Sqrt(float x);
    float Atan2(float y, float x);
    float Acos(float x);
    // low when low > value, else the smaller of high and value.
    float Clamp(float low, float high, float value);
    // low when value < low, else high when high < value, else value.
    int IntClamp(int low, int high, int value);
    // a for t <= 0, b for t >= 1, else a + t * (b - a).
    float Lerp(const float& a, const float& b, float t);
    // The same for integers; the product is truncated toward zero.
    int Lerp(const int& a, const int& b, float t);
}

// b within [a - eps, a + eps], both ends inclusive.
bool NearlyEqual(float a, float b, float eps);
// Math::Lerp per coordinate.
FPoint LerpPoint(const FPoint& a, const FPoint& b, float t);
// "true" or "false".
std::string BoolToString(bool flag);
