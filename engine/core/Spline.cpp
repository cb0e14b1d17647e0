/*
 * Prepares and evaluates three kinds of curve. The uniform splines and the time-keyed curves blend
 * two key values and two tangents with cubic Hermite weights; the tangents are stored in the keys,
 * so the gradient step has to run again after keys are added or moved and before the curve is
 * read. The quadratic path works in two stages instead: Build() turns the points into segments
 * with running lengths, and GetPoint() finds the segment for a share of the total length.
 * GetPoint() also moves a cursor stored in the path, so even reading a path changes it.
 */
#include "core/Spline.h"

#include <algorithm>
#include <cmath>

namespace {

struct HermiteWeights {
    float p0, p1, m0, m1;
};

HermiteWeights ValueWeights(float t)
{
    // At t = 0 the weights are 1, 0, 0, 0 and at t = 1 they are 0, 1, 0, 0, so the curve passes
    // exactly through both values. Halfway they are 0.5, 0.5, 0.125 and -0.125.
    const float t2 = t * t;
    const float t3 = t2 * t;
    return HermiteWeights{2.0f * t3 - 3.0f * t2 + 1.0f, -2.0f * t3 + 3.0f * t2, t3 - 2.0f * t2 + t, t3 - t2};
}

HermiteWeights GradientWeights(float t)
{
    // These are the t derivatives of ValueWeights(): only m0 counts at t = 0 and only m1 at t = 1,
    // so neighbouring sectors that share a key's gradient join without a kink.
    const float t2 = t * t;
    return HermiteWeights{6.0f * (t2 - t), 6.0f * (t - t2), 3.0f * t2 - 4.0f * t + 1.0f, 3.0f * t2 - 2.0f * t};
}

template <class T> T Combine(const HermiteWeights& w, const T& p0, const T& p1, const T& m0, const T& m1)
{
    // The factor stands on the right because a T only has to offer T * float and T + T.
    return p0 * w.p0 + p1 * w.p1 + m0 * w.m0 + m1 * w.m1;
}

template <class T> T Zero() { return T(); }
template <> float Zero<float>() { return 0.0f; }

} // namespace

float HermiteInterpolate(float p0, float p1, float m0, float m1, float t)
{
    return Combine(ValueWeights(t), p0, p1, m0, m1);
}

float HermiteGradient(float p0, float p1, float m0, float m1, float t)
{
    return Combine(GradientWeights(t), p0, p1, m0, m1);
}

// Speed rises evenly, stays constant, then falls evenly. With in = out = 0.25, g is 2/3; at t =
// 0.25 the first and middle formulas both give 1/6, and at t = 0.75 the middle and last both give
// 5/6, so the phases meet without a jump.
float ease(float t, float in, float out)
{
    const float sum = in + out;
    if (sum == 0.0f) {
        return t;
    }
    // Phases that overlap are shrunk in proportion until they just meet: 0.9 and 0.6 become 0.6
    // and 0.4. This also keeps the divisor of g at 1 or more for non-negative lengths.
    if (sum > 1.0f) {
        in /= sum;
        out /= sum;
    }
    // The constant middle speed is 2 * g, chosen so that the whole warp covers exactly the
    // distance 1.
    const float g = 1.0f / (2.0f - in - out);
    // A zero length of either phase has no curved part to divide by.
    if (t < in && in > 0.0f) {
        return g * t * t / in;
    }
    if (t <= 1.0f - out || out <= 0.0f) {
        return g * (2.0f * t - in);
    }
    const float r = 1.0f - t;
    return 1.0f - g * r * r / out;
}

// ---------------------------------------------------------------------------
// SplinePath

template <class T> int SplinePath<T>::clampSector(int sector) const
{
    const int last = getSectors() - 1;
    // The outer max keeps the result at 0 even when there is no sector. Callers still need two
    // keys, since they read the key after the returned index as well.
    return std::max(0, std::min(sector, last));
}

template <class T> T SplinePath<T>::getFrame(int sector, float t) const
{
    if (keys.empty()) {
        return Zero<T>();
    }
    if (keys.size() == 1) {
        return keys[0].value;
    }
    const std::size_t i = static_cast<std::size_t>(clampSector(sector));
    const SplineKey<T>& a = keys[i];
    const SplineKey<T>& b = keys[i + 1];
    // Only the sector is clamped, not t: a t outside [0, 1] extends the cubic of the chosen
    // sector.
    return Combine(ValueWeights(t), a.value, b.value, a.gradient, b.gradient);
}

template <class T> T SplinePath<T>::getGradient(int sector, float t) const
{
    if (keys.empty()) {
        return Zero<T>();
    }
    if (keys.size() == 1) {
        return keys[0].gradient;
    }
    const std::size_t i = static_cast<std::size_t>(clampSector(sector));
    const SplineKey<T>& a = keys[i];
    const SplineKey<T>& b = keys[i + 1];
    return Combine(GradientWeights(t), a.value, b.value, a.gradient, b.gradient);
}

// Needs at least one key, which the callers check first. When the result is false, `local` is left
// untouched and only `sector` may be used, as a key index. With five keys and t = 0.6, step is
// 0.25 and position 2.4, which gives sector 2 and local 0.4.
template <class T> bool SplinePath<T>::locate(float t, int& sector, float& local) const
{
    const int n = static_cast<int>(keys.size());
    if (!(t >= 0.0f)) {
        sector = 0; // below the start (or not a number): the first key
        return false;
    }
    // A single key has no step; the division below would be by zero.
    if (n == 1) {
        sector = 0;
        return false;
    }
    const float step = 1.0f / static_cast<float>(n - 1);
    const float position = t / step;
    // Compared as floats before the cast, because a very large t would not fit an int.
    if (position >= static_cast<float>(n - 1)) {
        sector = n - 1;
        return false;
    }
    const int i = static_cast<int>(position);
    if (i >= n - 1) {
        sector = n - 1;
        return false;
    }
    sector = i;
    const float start = step * static_cast<float>(i);
    local = (t - start) / step;
    return true;
}

template <class T> T SplinePath<T>::getGlobalFrame(float t) const
{
    if (keys.empty()) {
        return Zero<T>();
    }
    int sector = 0;
    float local = 0.0f;
    if (!locate(t, sector, local)) {
        return keys[static_cast<std::size_t>(sector)].value;
    }
    return getFrame(sector, local);
}

template <class T> T SplinePath<T>::getGlobalGradient(float t) const
{
    if (keys.empty()) {
        return Zero<T>();
    }
    int sector = 0;
    float local = 0.0f;
    if (!locate(t, sector, local)) {
        return keys[static_cast<std::size_t>(sector)].gradient;
    }
    return getGradient(sector, local);
}

template <class T> void SplinePath<T>::CalculateGradient(bool closed)
{
    if (keys.empty()) {
        return;
    }
    const float half = 0.5f;
    if (closed) {
        // The copy turns the closing stretch into an ordinary last sector, and keys[n - 2] is then
        // the last original key. Values 0, 2, 6 become 0, 2, 6, 0; the first gradient is the mean
        // of -6 and 2, so -2, and the copy gets the same one to make the seam smooth. Each closed
        // call appends another key.
        keys.push_back(keys.front());
        const std::size_t n = keys.size();
        const T before = keys[0].value - keys[n - 2].value;
        const T after = keys[1].value - keys[0].value;
        keys[0].gradient = (before + after) * half;
        keys[n - 1].gradient = keys[0].gradient;
    } else if (keys.size() >= 2) {
        const std::size_t n = keys.size();
        // The ends of an open spline have one neighbour each, so they take the plain difference to
        // it.
        keys[0].gradient = keys[1].value - keys[0].value;
        keys[n - 1].gradient = keys[n - 1].value - keys[n - 2].value;
    }
    for (std::size_t i = 1; i + 1 < keys.size(); ++i) {
        const T d1 = keys[i].value - keys[i - 1].value;
        const T d2 = keys[i + 1].value - keys[i].value;
        // This is the mean of the differences on both sides; it presumes evenly spaced keys, as in
        // locate().
        keys[i].gradient = d1 + (d2 - d1) * half;
    }
}

// The member templates are defined in this source file, so other files can link only against the
// types instantiated here. A new value type needs its own line.
template class SplinePath<float>;
template class SplinePath<FPoint>;
template class SplinePath<Vector3>;

// ---------------------------------------------------------------------------
// TimeCurve

namespace {

// The cubic over keys at arbitrary times shared by TimeCurve and KeyedCurve.
// Key needs `time`, `value`, `inTangent` and `outTangent`; `keeps` tells
// whether a key keeps the tangents it was given.
template <class Key, class Keeps> void ComputeTangents(std::vector<Key>& keys, Keeps keeps);

template <class Key, class Keeps>
void SortAndComputeTangents(std::vector<Key>& keys, bool closed, Keeps keeps)
{
    // The interval search relies on time order. Keys with equal times stay in the order they were
    // added, which lets two of them form a step: the curve arrives at the first and leaves from
    // the second.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    if (closed && !keys.empty()) {
        keys.push_back(keys.front());
    }
    ComputeTangents(keys, keeps);
}

// The tangents of keys in time order.
template <class Key, class Keeps> void ComputeTangents(std::vector<Key>& keys, Keeps keeps)
{
    const std::size_t n = keys.size();
    if (n < 2) {
        return;
    }
    // End keys get only the tangent that faces into the curve; CubicValue() and CubicDerivative()
    // never read the outward one.
    if (!keeps(keys[0])) {
        keys[0].outTangent = 0.5f * (keys[1].value - keys[0].value) * (keys[1].time - keys[0].time);
    }
    if (!keeps(keys[n - 1])) {
        keys[n - 1].inTangent =
            0.5f * (keys[n - 1].value - keys[n - 2].value) * (keys[n - 1].time - keys[n - 2].time);
    }
    for (std::size_t i = 1; i + 1 < n; ++i) {
        if (keeps(keys[i])) {
            continue;
        }
        // The mean difference m is shared out by interval width, since tangents here are per
        // interval and not per unit of time. For times 0, 1, 4 and values 0, 2, 6, m is 3, the in
        // tangent 1.5 and the out tangent 4.5; divided by the widths 1 and 3 both are a slope of
        // 1.5, so the curve has no kink at the key.
        const float m = 0.5f * (keys[i].value - keys[i - 1].value) + 0.5f * (keys[i + 1].value - keys[i].value);
        const float dp = keys[i].time - keys[i - 1].time;
        const float dn = keys[i + 1].time - keys[i].time;
        const float span = dp + dn;
        // All three keys share one time, so there is no width to divide by.
        if (span == 0.0f) {
            keys[i].inTangent = keys[i].outTangent = m;
            continue;
        }
        keys[i].inTangent = m * 2.0f * dp / span;
        keys[i].outTangent = m * 2.0f * dn / span;
    }
}

// Interval index and local parameter for x: the first interval (t(i), t(i+1)]
// holding x, else the first one. False with fewer than two keys.
template <class Key> bool LocateInterval(const std::vector<Key>& keys, float x, std::size_t& i, float& u)
{
    if (keys.size() < 2) {
        return false;
    }
    // Stays 0 when no interval holds x, including x equal to the first time. With keys at 0, 1 and
    // 2, x = 3 gives u = 3 on the first interval, not the last value.
    i = 0;
    for (std::size_t k = 0; k + 1 < keys.size(); ++k) {
        if (keys[k].time < x && x <= keys[k + 1].time) {
            i = k;
            break;
        }
    }
    const float span = keys[i + 1].time - keys[i].time;
    u = span != 0.0f ? (x - keys[i].time) / span : 0.0f;
    return true;
}

template <class Key> float CubicValue(const std::vector<Key>& keys, float x)
{
    std::size_t i = 0;
    float u = 0.0f;
    if (!LocateInterval(keys, x, i, u)) {
        return keys.empty() ? 0.0f : keys[0].value;
    }
    return HermiteInterpolate(keys[i].value, keys[i + 1].value, keys[i].outTangent, keys[i + 1].inTangent, u);
}

// The slope is per unit of the interval parameter u; on an interval 2 long it is twice the slope
// per unit of x.
template <class Key> float CubicDerivative(const std::vector<Key>& keys, float x)
{
    std::size_t i = 0;
    float u = 0.0f;
    if (!LocateInterval(keys, x, i, u)) {
        return 0.0f;
    }
    return HermiteGradient(keys[i].value, keys[i + 1].value, keys[i].outTangent, keys[i + 1].inTangent, u);
}

} // namespace

void TimeCurve::CalculateGradient(bool closed)
{
    SortAndComputeTangents(keys, closed, [](const Key&) { return false; });
}

float TimeCurve::GetValue(float x) const { return CubicValue(keys, x); }

float TimeCurve::GetDerivative(float x) const { return CubicDerivative(keys, x); }

// ---------------------------------------------------------------------------
// KeyedCurve

namespace {

// The first key whose time is not before x; keys.size() when all are.
std::size_t keyAtOrAfter(const std::vector<KeyedCurve::Key>& keys, float x)
{
    std::size_t k = 0;
    while (k < keys.size() && x > keys[k].time) {
        ++k;
    }
    return k;
}

// Where x lies between keys[k - 1] and keys[k], with both tangents scaled
// to the span between them.
struct SpanPoint {
    float u;
    float start;
    float m0;
    float m1;
    float d;
};

// Needs k >= 1 and keys[k - 1].time < x <= keys[k].time, as keyAtOrAfter() yields, so the span is
// positive. The tangents are taken as slopes per unit of time, the form CalculateLinearGradients()
// produces: a slope of 2 over a span of 0.25 becomes 0.5.
SpanPoint spanPoint(const std::vector<KeyedCurve::Key>& keys, std::size_t k, float x)
{
    const KeyedCurve::Key& j = keys[k - 1];
    const KeyedCurve::Key& key = keys[k];
    const float span = key.time - j.time;
    return SpanPoint{(x - j.time) / span, j.value, j.outTangent * span, key.inTangent * span, key.value - j.value};
}

} // namespace

float KeyedCurve::GetValueClamped(float x) const
{
    // A lone key gives 0 here, whereas GetValue() would return its value.
    if (keys.size() < 2) {
        return 0.0f;
    }
    if (x <= 0.0f) {
        return keys.front().value;
    }
    if (x >= 1.0f) {
        return keys.back().value;
    }
    const std::size_t k = keyAtOrAfter(keys, x);
    if (k == keys.size()) {
        return keys.back().value; // the keys end before 1
    }
    // k is 0 when the keys begin after x; the first value then holds, and spanPoint() is not asked
    // for a key before the first.
    if (x == keys[k].time || k == 0) {
        return keys[k].value;
    }
    const SpanPoint p = spanPoint(keys, k, x);
    // The same Hermite cubic written around the difference d; at u = 1 the tangent terms cancel
    // and start + d remains.
    return p.start + p.u * (p.m0 + p.u * ((p.m0 + p.m1 - 2.0f * p.d) * p.u + 3.0f * p.d - 2.0f * p.m0 - p.m1));
}

float KeyedCurve::GetTangentClamped(float x) const
{
    if (keys.size() < 2) {
        return 0.0f;
    }
    if (x <= 0.0f) {
        return keys.front().outTangent;
    }
    if (x >= 1.0f) {
        return keys.back().inTangent;
    }
    const std::size_t k = keyAtOrAfter(keys, x);
    if (k == keys.size()) {
        return keys.back().inTangent;
    }
    if (x == keys[k].time || k == 0) {
        // The two sides of a key may have different slopes, so the key itself reports their mean.
        return 0.5f * (keys[k].inTangent + keys[k].outTangent);
    }
    const SpanPoint p = spanPoint(keys, k, x);
    return p.m0 + p.u * (p.u * (3.0f * p.m1 + 3.0f * p.m0 - 6.0f * p.d) + (6.0f * p.d - 4.0f * p.m0 - 2.0f * p.m1));
}

// Expects keys already in time order. Ends that are not fixed become flat; inner keys take the
// slope of the straight line between their neighbours, for example 2 for values 1 and 2 at times
// 0.2 and 0.7.
void KeyedCurve::CalculateLinearGradients()
{
    const std::size_t n = keys.size();
    if (n < 2) {
        return;
    }
    if (!keys.front().fixed) {
        keys.front().outTangent = 0.0f;
    }
    if (!keys.back().fixed) {
        keys.back().inTangent = 0.0f;
    }
    for (std::size_t i = 1; i + 1 < n; ++i) {
        if (keys[i].fixed) {
            continue;
        }
        const float span = keys[i + 1].time - keys[i - 1].time;
        const float slope = span != 0.0f ? (keys[i + 1].value - keys[i - 1].value) / span : 0.0f;
        keys[i].inTangent = keys[i].outTangent = slope;
    }
}

// ---------------------------------------------------------------------------
// KeyCurve

void KeyCurve::AddKey(const Vector3& point)
{
    points.push_back(point);
    // Build() uses count to index points, so the two must grow together.
    ++count;
}

void KeyCurve::Clear()
{
    points.clear();
    segments.clear();
    count = 0;
    cursor = 0;
    totalLength = 0.0f;
    flatLength = 0.0f;
    disabled = false;
}

void KeyCurve::Build()
{
    disabled = false;
    // The smallest path has three points: start, control and end. Missing ones are set on the
    // negative y axis, so a single given point is followed by (0, -1, 0) and (0, -2, 0).
    while (count < 3) {
        AddKey(Vector3(0.0f, static_cast<float>(-count), 0.0f));
    }
    // Each inner point is the control of one piece, and pieces meet halfway between controls.
    // Points P0 to P3 give P0 to the middle of P1P2, bent by P1, then from there to P3, bent by
    // P2. Segments are appended, so a path that is to be rebuilt starts with Clear() and its
    // points added again.
    for (int i = 1; i <= count - 2; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const Vector3 start = i == 1 ? points[0] : (points[k - 1] + points[k]) * 0.5f;
        const Vector3 end = i == count - 2 ? points[k + 1] : (points[k] + points[k + 1]) * 0.5f;
        BuildSegment(start, points[k], end);
    }
}

void KeyCurve::BuildSegment(const Vector3& start, const Vector3& control, const Vector3& end)
{
    Segment s;
    s.start = start;
    s.control = control;
    s.end = end;
    s.startLength = totalLength;
    // The quadratic Bezier curve multiplied out as a + b * u + c * u * u, which GetPoint()
    // evaluates directly.
    s.a = start;
    s.b = (control - start) * 2.0f;
    s.c = start - control * 2.0f + end;
    flatLength = 0.0f;
    Vector3 previous = s.a;
    // The length is the sum of ten chords, so it can fall slightly short of the true arc.
    for (int step = 1; step <= 10; ++step) {
        const float u = static_cast<float>(step) * 0.1f;
        const Vector3 p = s.a + s.b * u + s.c * (u * u);
        s.length += (p - previous).Length();
        Vector3 flatP = p;
        Vector3 flatPrevious = previous;
        flatP.z = 0.0f;
        flatPrevious.z = 0.0f;
        flatLength += (flatP - flatPrevious).Length();
        previous = p;
    }
    s.endLength = s.startLength + s.length;
    totalLength = s.endLength;
    segments.push_back(s);
}

Vector3 KeyCurve::GetPoint(float t)
{
    if (disabled || segments.empty()) {
        return Vector3(0.0f, 0.0f, 0.0f);
    }
    t = std::max(0.0f, std::min(t, 1.0f));
    if (t != t) {
        t = 0.0f;
    }
    const float s = totalLength * t;
    const int last = static_cast<int>(segments.size()) - 1;
    // The search starts at the segment of the previous call, so small changes of t take few steps.
    // The clamp keeps the index valid if the segments have changed since.
    cursor = std::max(0, std::min(cursor, last));
    while (cursor > 0 && s < segments[static_cast<std::size_t>(cursor)].startLength) {
        --cursor;
    }
    while (cursor < last && s > segments[static_cast<std::size_t>(cursor)].endLength) {
        ++cursor;
    }
    const Segment& seg = segments[static_cast<std::size_t>(cursor)];
    const float span = seg.endLength - seg.startLength;
    // Arc length picks the segment, but inside it the share of length serves directly as the curve
    // parameter: s = 5 in a segment from 4 to 6 gives u = 0.5. A segment without length yields its
    // start.
    const float u = span > 0.0f ? (s - seg.startLength) / span : 0.0f;
    return seg.a + seg.b * u + seg.c * (u * u);
}

void KeyedCurve::CalculateGradient()
{
    // Fixed keys are still sorted, and their values still shape the tangents of their neighbours.
    SortAndComputeTangents(keys, false, [](const Key& key) { return key.fixed; });
}

void KeyedCurve::CalculateGradientInOrder()
{
    ComputeTangents(keys, [](const Key& key) { return key.fixed; });
}

float KeyedCurve::GetValue(float x) const { return CubicValue(keys, x); }

float KeyedCurve::GetDerivative(float x) const { return CubicDerivative(keys, x); }
