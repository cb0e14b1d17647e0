// Curves: uniform cubic Hermite splines over keys (floats, 2D points, 3D
// vectors), cubic curves over timed keys, a quadratic key path travelled by
// arc length, and the ease-in, ease-out time warp.
//
// Evaluation never reads outside the keys: a spline without keys gives a zero
// value, a sector outside the spline is taken as the nearest sector, and a
// global parameter below 0 gives the first key.
#pragma once

#include "core/Math.h"
#include "core/Types.h"

#include <vector>

// Cubic Hermite basis for values p0, p1, tangents m0, m1 at t in [0, 1].
float HermiteInterpolate(float p0, float p1, float m0, float m1, float t);
// Its derivative with respect to t.
float HermiteGradient(float p0, float p1, float m0, float m1, float t);

// The time warp with uniform acceleration over the first `in` and uniform
// deceleration over the last `out` of [0, 1].
float ease(float t, float in, float out);

template <class T> struct SplineKey {
    T value;
    T gradient;
};

// A uniform cubic Hermite spline: key i sits at parameter i / (keys - 1).
template <class T> class SplinePath {
public:
    void addKey(const T& value) { keys.push_back(SplineKey<T>{value, value}); }
    void Clear() { keys.clear(); }
    int getSectors() const { return static_cast<int>(keys.size()) - 1; }
    std::size_t keyCount() const { return keys.size(); }

    T getFrame(int sector, float t) const;
    T getGradient(int sector, float t) const;
    T getGlobalFrame(float t) const;
    T getGlobalGradient(float t) const;

    // Sets the key gradients from the neighbouring differences. Closed: first
    // appends a copy of the first key, so that the spline returns to its start.
    void CalculateGradient(bool closed);

    std::vector<SplineKey<T>> keys;

private:
    // The sector and local parameter for a global parameter; false when the
    // answer is a key itself (index in `sector`).
    bool locate(float t, int& sector, float& local) const;
    int clampSector(int sector) const;
};

typedef SplinePath<float> Spline;

// The 3D form of the uniform spline.
class HermitePath {
public:
    void AddPointTwice(const Vector3& p) { path.addKey(p); }
    Vector3 GetPoint(float t) const { return path.getGlobalFrame(t); }
    void ComputeTangents(bool closed) { path.CalculateGradient(closed); }
    void Clear() { path.Clear(); }
    std::size_t keyCount() const { return path.keyCount(); }

    SplinePath<Vector3> path;
};

// A cubic curve over keys at arbitrary times (the particle systems' curve).
class TimeCurve {
public:
    struct Key {
        float value;
        float baseValue; // the owner's; the curve never reads it
        float time;
        float inTangent;
        float outTangent;
    };

    void AddKey(float time, float value) { keys.push_back(Key{value, value, time, 0.0f, 0.0f}); }
    void Clear() { keys.clear(); }
    void CalculateGradient(bool closed);
    float GetValue(float x) const;
    float GetDerivative(float x) const;

    std::vector<Key> keys;

};

// A cubic curve over keys covering [0, 1], clamped at both ends.
class KeyedCurve {
public:
    struct Key {
        float time;
        float value;
        float inTangent;
        float outTangent;
        bool fixed;
    };

    void AddKey(float time, float value, float inTangent = 0.0f, float outTangent = 0.0f, bool fixed = false)
    {
        keys.push_back(Key{time, value, inTangent, outTangent, fixed});
    }
    void Clear() { keys.clear(); }

    // The same cubic as TimeCurve: sorts the keys by time (stable) and sets
    // the tangents of every key that is not fixed; GetValue and GetDerivative
    // interpolate in the interval (t(i), t(i+1)] that holds x, or extrapolate
    // the first interval. Both need two keys.
    void CalculateGradient();
    // The tangents alone, for keys already in time order (no sort, nothing
    // allocated).
    void CalculateGradientInOrder();
    float GetValue(float x) const;
    float GetDerivative(float x) const;

    // Over [0, 1]: clamped to the end values, with tangents scaled to each
    // interval's length.
    float GetValueClamped(float x) const;
    float GetTangentClamped(float x) const;
    void CalculateLinearGradients();

    std::vector<Key> keys;
};

// A path of quadratic pieces through a list of points, travelled at constant
// speed by arc length.
class KeyCurve {
public:
    struct Segment {
        Vector3 start, control, end;
        float startLength = 0.0f;
        float endLength = 0.0f;
        Vector3 a, b, c;
        float length = 0.0f;
    };

    void AddKey(const Vector3& point);
    // Forgets the points and the built path.
    void Clear();
    void Build();
    Vector3 GetPoint(float t);
    float GetLength() const { return flatLength; }

    int count = 0;
    int cursor = 0;
    std::vector<Vector3> points;
    bool disabled = false;
    std::vector<Segment> segments;
    float totalLength = 0.0f;
    float flatLength = 0.0f;

private:
    void BuildSegment(const Vector3& start, const Vector3& control, const Vector3& end);
};
