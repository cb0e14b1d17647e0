#pragma once

// The small value types of the engine: integer and float points and
// rectangles in logical screen units, and an RGBA colour.

#include <cstdint>
#include <string>

#include "core/Math.h"

class TiXmlElement;
namespace rapidxml { template<class Ch> class xml_node; }

struct IPoint
{
    int x, y;

    IPoint() : x(0), y(0) {}
    IPoint(int x_, int y_) : x(x_), y(y_) {}
    // Attributes "x" and "y" as decimal integers; missing or unreadable ones stay 0.
    explicit IPoint(const TiXmlElement* elem);
    explicit IPoint(const rapidxml::xml_node<char>* node);

    IPoint operator-() const { return IPoint(-x, -y); }
    IPoint& operator+=(const IPoint& o) { x += o.x; y += o.y; return *this; }
    IPoint& operator-=(const IPoint& o) { x -= o.x; y -= o.y; return *this; }

    Vector3 ToVector3() const { return Vector3(static_cast<float>(x), static_cast<float>(y), 0.0f); }
    operator Vector3() const { return ToVector3(); }
};

inline IPoint operator+(const IPoint& a, const IPoint& b) { return IPoint(a.x + b.x, a.y + b.y); }
inline IPoint operator-(const IPoint& a, const IPoint& b) { return IPoint(a.x - b.x, a.y - b.y); }
inline bool operator==(const IPoint& a, const IPoint& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const IPoint& a, const IPoint& b) { return a.x != b.x || a.y != b.y; }

struct FPoint
{
    float x, y;

    FPoint() : x(0.0f), y(0.0f) {}
    FPoint(float x_, float y_) : x(x_), y(y_) {}
    FPoint(const IPoint& p) : x(static_cast<float>(p.x)), y(static_cast<float>(p.y)) {}
    // Attributes "x" and "y" as floats; missing or unreadable ones stay 0.
    explicit FPoint(const rapidxml::xml_node<char>* node);

    void GetXY(float& outX, float& outY) const { outX = x; outY = y; }
    // Each coordinate rounded half away from zero.
    IPoint ToIPoint() const;

    FPoint operator-() const { return FPoint(-x, -y); }
    FPoint& operator+=(const FPoint& o) { x += o.x; y += o.y; return *this; }
    FPoint& operator-=(const FPoint& o) { x -= o.x; y -= o.y; return *this; }
    FPoint& operator*=(float f) { x *= f; y *= f; return *this; }
    FPoint& operator/=(float f) { const float r = 1.0f / f; x *= r; y *= r; return *this; }

    FPoint Scaled(float sx, float sy) const { return FPoint(x * sx, y * sy); }
    FPoint Scaled(const FPoint& s) const { return FPoint(x * s.x, y * s.y); }
    // Rotation about the origin, counter-clockwise when y grows upwards.
    FPoint Rotated(float angle) const;
    float Length() const;
    float Distance(const FPoint& p) const;

    Vector3 ToVector3() const { return Vector3(x, y, 0.0f); }
    operator Vector3() const { return ToVector3(); }
};

inline FPoint operator+(const FPoint& a, const FPoint& b) { return FPoint(a.x + b.x, a.y + b.y); }
inline FPoint operator-(const FPoint& a, const FPoint& b) { return FPoint(a.x - b.x, a.y - b.y); }
inline FPoint operator*(const FPoint& p, float f) { return FPoint(p.x * f, p.y * f); }
inline FPoint operator*(float f, const FPoint& p) { return FPoint(p.x * f, p.y * f); }
inline FPoint operator/(const FPoint& p, float f) { const float r = 1.0f / f; return FPoint(p.x * r, p.y * r); }
// Exact comparison, no tolerance.
inline bool operator==(const FPoint& a, const FPoint& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const FPoint& a, const FPoint& b) { return !(a == b); }

// Cubic Hermite interpolation per coordinate.
FPoint Hermite(const FPoint& p0, const FPoint& p1, const FPoint& m0, const FPoint& m1, float t);

struct FRect;

struct IRect
{
    int x, y, width, height;

    IRect() : x(0), y(0), width(0), height(0) {}
    IRect(int x_, int y_, int w, int h) : x(x_), y(y_), width(w), height(h) {}
    // Edges truncated toward zero; width and height formed in float first.
    explicit IRect(const FRect& r);
    // Attributes "x", "y", "width", "height"; missing or unreadable ones stay 0.
    explicit IRect(const TiXmlElement* elem);
    explicit IRect(const rapidxml::xml_node<char>* node);

    // All four edges count as inside.
    bool Contains(const IPoint& p) const
    {
        return x <= p.x && p.x <= x + width && y <= p.y && p.y <= y + height;
    }
    // Orientations 1 and 3 (quarter turns) swap width and height.
    void ApplyOrientation(int orientation);
    void Inflate(int d) { x -= d; y -= d; width += 2 * d; height += 2 * d; }
    IRect MovedTo(int newX, int newY) const { return IRect(newX, newY, width, height); }
};

inline bool operator==(const IRect& a, const IRect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
inline bool operator!=(const IRect& a, const IRect& b) { return !(a == b); }

struct FRect
{
    float xStart, xEnd, yStart, yEnd;

    FRect() : xStart(0.0f), xEnd(0.0f), yStart(0.0f), yEnd(0.0f) {}
    FRect(float xs, float xe, float ys, float ye) : xStart(xs), xEnd(xe), yStart(ys), yEnd(ye) {}
    explicit FRect(const IRect& r)
        : xStart(static_cast<float>(r.x)), xEnd(static_cast<float>(r.x + r.width)),
          yStart(static_cast<float>(r.y)), yEnd(static_cast<float>(r.y + r.height)) {}

    IRect ToIRect() const { return IRect(*this); }
};

struct Color
{
    uint8_t red, green, blue, alpha;

    // Opaque white.
    Color() : red(255), green(255), blue(255), alpha(255) {}
    // Components keep their low 8 bits; nothing is clamped.
    Color(int r, int g, int b) : red(uint8_t(r)), green(uint8_t(g)), blue(uint8_t(b)), alpha(255) {}
    Color(int r, int g, int b, int a) : red(uint8_t(r)), green(uint8_t(g)), blue(uint8_t(b)), alpha(uint8_t(a)) {}
    // From 0xAARRGGBB.
    Color(uint32_t argb)
        : red(uint8_t(argb >> 16)), green(uint8_t(argb >> 8)), blue(uint8_t(argb)), alpha(uint8_t(argb >> 24)) {}
    // "#RRGGBB", "#RRGGBBAA" or "r;g;b;a" (see Types.cpp).
    explicit Color(const std::string& text);
    // Attributes "r", "g", "b", "a"; a missing or unreadable one stays 255.
    explicit Color(const TiXmlElement* elem);

    // Modulation: each component becomes c * o / 255, rounded down.
    Color& operator*=(const Color& o);

    // 0xAARRGGBB.
    uint32_t ToARGB() const
    {
        return (uint32_t(alpha) << 24) | (uint32_t(red) << 16) | (uint32_t(green) << 8) | uint32_t(blue);
    }
};

inline bool operator==(const Color& a, const Color& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}
inline bool operator!=(const Color& a, const Color& b) { return !(a == b); }
