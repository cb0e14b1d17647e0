/*
 * Checks the Hermite and ease formulas and the curve types built on them, from plain splines to a
 * coloured ribbon strip, with small key sets whose results can be worked out by hand. A curve with
 * keys is filled first, then has its gradients or segments computed, and is sampled after that,
 * because sampling relies on the middle step. Several expectations call HermiteInterpolate and
 * HermiteGradient directly, so the first test also supports the later ones. Positions outside the
 * keys, too few keys and repeated times must give defined results.
 */
#include "render/RibbonStrip.h"
#include "core/Spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(ScriptCurves, HermiteBasisAndEase)
{
    // The arguments are start, end, start tangent, end tangent and position. With flat tangents
    // the value is 3t² - 2t³ = 0.5 and the slope 6t - 6t² = 1.5 at the middle.
    EXPECT_FLOAT_EQ(0.5f, HermiteInterpolate(0, 1, 0, 0, 0.5f));
    EXPECT_FLOAT_EQ(1.5f, HermiteGradient(0, 1, 0, 0, 0.5f));

    // The curve speeds up during in, runs evenly, then slows down during out, with top speed 1 /
    // (1 - in/2 - out/2). For 0.2 and 0.2 that is 1.25, so t = 0.1 gives 1.25 * 0.01 / 0.4 =
    // 0.03125 and t = 0.9 mirrors it. Phases that add up to more than 1 are scaled down: 1 and 1
    // act as 0.5 each, so t = 0.25 gives 0.125. Without a slowing phase, t past 1 runs on: (1.5 -
    // 0.1) / 0.9 = 1.5556.
    struct Case {
        float t, in, out, expected;
    } cases[] = {
        {0.5f, 0.2f, 0.2f, 0.5f},   {0.1f, 0.2f, 0.2f, 0.03125f}, {0.3f, 0.0f, 0.0f, 0.3f},
        {0.5f, 0.0f, 0.0f, 0.5f},   {0.0f, 0.2f, 0.2f, 0.0f},     {1.0f, 0.2f, 0.2f, 1.0f},
        {0.9f, 0.2f, 0.2f, 0.96875f}, {1.0f, 1.0f, 1.0f, 1.0f},   {0.25f, 1.0f, 1.0f, 0.125f},
        {0.5f, 0.0f, 0.5f, 0.6666667f}, {1.5f, 0.2f, 0.0f, 1.5555556f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.expected, ease(c.t, c.in, c.out), 1e-6f) << c.t << " " << c.in << " " << c.out;
    }
    // No phase of zero length divides by zero, whatever t is.
    EXPECT_TRUE(std::isfinite(ease(-0.5f, 0.0f, 0.3f)));
    EXPECT_TRUE(std::isfinite(ease(1.5f, 0.3f, 0.0f)));
}

TEST(ScriptCurves, UniformSplineOpenAndClosed)
{
    Spline s;
    // The sector count is the number of keys minus one, hence -1 without keys.
    EXPECT_EQ(-1, s.getSectors());
    s.addKey(0);
    s.addKey(10);
    s.addKey(20);
    EXPECT_EQ(10.0f, s.keys[1].gradient); // before CalculateGradient the gradient is the value
    s.CalculateGradient(false);
    EXPECT_EQ(2, s.getSectors());
    // An end key takes its one neighbouring difference and the middle key the mean of two, which
    // is 10 everywhere for evenly spaced values.
    for (const auto& key : s.keys) {
        EXPECT_FLOAT_EQ(10.0f, key.gradient);
    }
    // Position 0.25 over two sectors is 0.5 sectors, so halfway through the first one.
    EXPECT_FLOAT_EQ(5.0f, s.getGlobalFrame(0.25f));
    EXPECT_EQ(20.0f, s.getGlobalFrame(1.0f));
    EXPECT_EQ(20.0f, s.getGlobalFrame(7.0f));
    EXPECT_FLOAT_EQ(10.0f, s.getGlobalGradient(0.5f));
    EXPECT_FLOAT_EQ(15.0f, s.getFrame(1, 0.5f));

    Spline two;
    two.addKey(1);
    two.addKey(3);
    two.CalculateGradient(false);
    // The value here is 1 + 2 * 0.999 = 2.998: the last key must not be snapped to before position
    // 1.
    EXPECT_LT(two.getGlobalFrame(0.999f), 3.0f);
    EXPECT_GT(two.getGlobalFrame(0.999f), 2.99f);
    EXPECT_EQ(3.0f, two.getGlobalFrame(1.0f));

    Spline closed;
    closed.addKey(0);
    closed.addKey(10);
    closed.addKey(20);
    // Closing appends a copy of the first key, so three keys give three sectors and the path ends
    // where it began.
    closed.CalculateGradient(true);
    ASSERT_EQ(4u, closed.keys.size());
    EXPECT_EQ(0.0f, closed.keys[3].value);
    // first gradient: half of (v0 - v2) + (v1 - v0) = half of (-20 + 10)
    EXPECT_FLOAT_EQ(-5.0f, closed.keys[0].gradient);
    EXPECT_FLOAT_EQ(-5.0f, closed.keys[3].gradient);
    EXPECT_FLOAT_EQ(-5.0f, closed.keys[2].gradient); // mean of 10 and -20
}

TEST(ScriptCurves, SplineOutsideItsKeysGivesDefinedValues)
{
    Spline empty;
    EXPECT_EQ(0.0f, empty.getFrame(0, 0.5f));
    EXPECT_EQ(0.0f, empty.getGradient(3, 0.5f));
    EXPECT_EQ(0.0f, empty.getGlobalFrame(0.5f));
    // Closing an empty spline must not append anything, as there is no first key to copy.
    empty.CalculateGradient(true);
    EXPECT_EQ(-1, empty.getSectors());

    Spline one;
    one.addKey(4);
    one.CalculateGradient(false);
    EXPECT_EQ(4.0f, one.getGlobalFrame(0.0f));
    EXPECT_EQ(4.0f, one.getGlobalFrame(0.7f));
    // With one key there is no sector to interpolate in, so its value is returned for each sector
    // index tried.
    EXPECT_EQ(4.0f, one.getFrame(0, 0.5f));
    EXPECT_EQ(4.0f, one.getFrame(-3, 0.5f));

    Spline s;
    s.addKey(0);
    s.addKey(10);
    s.addKey(20);
    s.CalculateGradient(false);
    EXPECT_EQ(s.getFrame(1, 0.5f), s.getFrame(9, 0.5f)); // past the end: the last sector
    EXPECT_EQ(s.getFrame(0, 0.5f), s.getFrame(-2, 0.5f));
    EXPECT_EQ(0.0f, s.getGlobalFrame(-0.75f));
    EXPECT_EQ(0.0f, s.getGlobalFrame(std::numeric_limits<float>::quiet_NaN()));
    // The position has to be limited before it becomes a sector index, since converting a float
    // beyond the int range is undefined.
    EXPECT_EQ(20.0f, s.getGlobalFrame(1e30f));
}

TEST(ScriptCurves, PointAndVectorSplinesWorkPerComponent)
{
    SplinePath<FPoint> path;
    path.addKey(FPoint(0, 0));
    path.addKey(FPoint(10, -10));
    path.addKey(FPoint(20, -20));
    path.CalculateGradient(false);
    const FPoint quarter = path.getGlobalFrame(0.25f);
    EXPECT_FLOAT_EQ(5.0f, quarter.x);
    EXPECT_FLOAT_EQ(-5.0f, quarter.y);

    HermitePath h;
    h.AddPointTwice(Vector3(0, 0, 0));
    h.AddPointTwice(Vector3(0, 0, 8));
    h.ComputeTangents(false);
    // The two ends are symmetric about the middle, so half of 8 is expected.
    EXPECT_FLOAT_EQ(4.0f, h.GetPoint(0.5f).z);
}

TEST(ScriptCurves, TimeCurveAndKeyedCurve)
{
    TimeCurve tc;
    tc.AddKey(1.0f, 10.0f);
    tc.AddKey(0.0f, 0.0f); // sorted by time
    tc.CalculateGradient(false);
    EXPECT_EQ(0.0f, tc.keys[0].time);
    // The tangent at an end is half of its only difference: 0.5 * (10 - 0) = 5.
    EXPECT_FLOAT_EQ(5.0f, tc.keys[0].outTangent);
    EXPECT_FLOAT_EQ(5.0f, tc.keys[1].inTangent);
    EXPECT_FLOAT_EQ(HermiteInterpolate(0, 10, 5, 5, 0.5f), tc.GetValue(0.5f));
    EXPECT_FLOAT_EQ(HermiteGradient(0, 10, 5, 5, 0.25f), tc.GetDerivative(0.25f));
    EXPECT_FLOAT_EQ(HermiteInterpolate(0, 10, 5, 5, -1.0f), tc.GetValue(-1.0f)); // first interval extrapolated

    TimeCurve single;
    single.AddKey(0.5f, 3.0f);
    // Closing adds a second key at time 0.5, which makes an interval of length zero.
    single.CalculateGradient(true);
    EXPECT_EQ(3.0f, single.GetValue(0.2f)); // two keys at one time: no division by zero

    KeyedCurve kc;
    EXPECT_EQ(0.0f, kc.GetValueClamped(0.5f));
    kc.AddKey(0.0f, 0.0f);
    kc.AddKey(0.5f, 10.0f);
    kc.AddKey(1.0f, 0.0f);
    kc.CalculateLinearGradients();
    EXPECT_EQ(0.0f, kc.keys[1].inTangent);
    EXPECT_EQ(10.0f, kc.GetValueClamped(0.5f));
    EXPECT_EQ(0.0f, kc.GetValueClamped(-1.0f));
    EXPECT_EQ(0.0f, kc.GetValueClamped(2.0f));
    EXPECT_FLOAT_EQ(5.0f, kc.GetValueClamped(0.25f)); // m0 = m1 = 0: smoothstep middle
    // The interval is 0.5 long, so the slope per unit of time would be 30. The result is
    // deliberately not divided by the interval length.
    EXPECT_FLOAT_EQ(15.0f, kc.GetTangentClamped(0.25f)); // per unit of the interval: 1.5 * D
}

TEST(ScriptCurves, KeyedCurveCubicSortsKeepsFixedTangentsAndNeedsTwoKeys)
{
    // The screen's ease curve: keys (0, 0), (0.5, 1), (1, 1) given out of order.
    KeyedCurve kc;
    EXPECT_EQ(0.0f, kc.GetValue(0.5f)); // no keys: nothing to read
    kc.AddKey(1.0f, 1.0f);
    kc.AddKey(0.0f, 0.0f);
    kc.AddKey(0.5f, 1.0f);
    kc.CalculateGradient();
    ASSERT_EQ(3u, kc.keys.size());
    EXPECT_EQ(0.5f, kc.keys[1].time); // sorted by time
    EXPECT_FLOAT_EQ(0.25f, kc.keys[0].outTangent); // 0.5 * (1 - 0) * 0.5
    EXPECT_FLOAT_EQ(0.5f, kc.keys[1].inTangent);   // mean difference 0.5, equal steps
    EXPECT_FLOAT_EQ(0.0f, kc.keys[2].inTangent);
    EXPECT_FLOAT_EQ(1.0f, kc.GetValue(0.5f));
    // Time 0.25 lies halfway through the interval from 0 to 0.5, so the local position is 0.5.
    EXPECT_FLOAT_EQ(HermiteInterpolate(0, 1, 0.25f, 0.5f, 0.5f), kc.GetValue(0.25f));
    EXPECT_FLOAT_EQ(HermiteGradient(0, 1, 0.25f, 0.5f, 0.5f), kc.GetDerivative(0.25f));
    // Time -1 divided by the interval length 0.5 gives the local position -2, and the value is
    // extrapolated rather than clamped.
    EXPECT_FLOAT_EQ(HermiteInterpolate(0, 1, 0.25f, 0.5f, -2.0f), kc.GetValue(-1.0f)); // first interval

    // A fixed key keeps the tangents it was given.
    KeyedCurve fixedKeys;
    fixedKeys.AddKey(0.0f, 0.0f, 7.0f, 7.0f, true);
    fixedKeys.AddKey(0.5f, 1.0f, 3.0f, 4.0f, true);
    fixedKeys.AddKey(1.0f, 1.0f);
    fixedKeys.CalculateGradient();
    EXPECT_EQ(7.0f, fixedKeys.keys[0].outTangent);
    EXPECT_EQ(3.0f, fixedKeys.keys[1].inTangent);
    EXPECT_EQ(4.0f, fixedKeys.keys[1].outTangent);
    // The third key is not fixed, so its tangent is still computed, from the difference 1 - 1 = 0.
    EXPECT_FLOAT_EQ(0.0f, fixedKeys.keys[2].inTangent);

    kc.Clear();
    EXPECT_TRUE(kc.keys.empty());
}

TEST(ScriptCurves, KeyCurveByArcLength)
{
    KeyCurve curve;
    EXPECT_EQ(0.0f, curve.GetPoint(0.5f).x); // not built: the origin
    curve.AddKey(Vector3(0, 0, 0));
    curve.AddKey(Vector3(100, 0, 0));
    curve.AddKey(Vector3(100, 100, 0));
    curve.Build();
    ASSERT_EQ(1u, curve.segments.size());
    // Three points form one quadratic segment, with the middle point as its control point.
    EXPECT_EQ(100.0f, curve.segments[0].control.x);
    const Vector3 end = curve.GetPoint(1.0f);
    EXPECT_FLOAT_EQ(100.0f, end.x);
    EXPECT_FLOAT_EQ(100.0f, end.y);
    const Vector3 middle = curve.GetPoint(0.5f);
    // At u = 0.5 the weights are 0.25, 0.5 and 0.25: x = 50 + 25 = 75 and y = 25.
    EXPECT_NEAR(75.0f, middle.x, 0.5f); // u = 0.5 of the quadratic by symmetry
    EXPECT_NEAR(25.0f, middle.y, 0.5f);
    // The straight line between the ends is already 141.42 long, and the bent curve must be
    // longer.
    EXPECT_GT(curve.GetLength(), 141.0f);
    EXPECT_EQ(0.0f, curve.GetPoint(-5.0f).y);

    KeyCurve padded; // fewer than three points: padded below the origin
    padded.AddKey(Vector3(0, 10, 0));
    padded.Build();
    EXPECT_EQ(3, padded.count);
    EXPECT_EQ(-2.0f, padded.points[2].y);
}

TEST(ScriptCurves, RibbonStripGeometryAndSweep)
{
    RibbonStrip ribbon;
    ribbon.AddKey(0, 0, 10);
    ribbon.AddKey(100, 0, 10);
    ribbon.Build(3);
    // This is a reference into the ribbon's buffer, so the later checks see the same vertices
    // after recolouring.
    const std::vector<Vertex>& v = ribbon.buffer().GetVertices();
    // Three steps give four columns of two vertices, and a triangle strip of 8 vertices has 8 - 2
    // = 6 triangles.
    ASSERT_EQ(8u, v.size());
    EXPECT_EQ(6, ribbon.buffer().stripPrimitiveCount);
    EXPECT_FLOAT_EQ(0.0f, v[0].x);
    EXPECT_FLOAT_EQ(-10.0f, v[0].y); // left of the direction of travel is +y; vertex 2i takes the side (dy, -dx)
    EXPECT_FLOAT_EQ(10.0f, v[1].y);
    EXPECT_FLOAT_EQ(100.0f, v[7].x);
    // The texture coordinate divides by the 3 steps, while the brightness sweep below places its
    // columns 0.25 apart.
    EXPECT_FLOAT_EQ(1.0f / 3.0f, v[2].u);
    EXPECT_EQ(0.0f, v[2].v);
    EXPECT_EQ(1.0f, v[3].v);
    for (const Vertex& vertex : v) {
        EXPECT_EQ(0xFF000000u, vertex.color); // the band starts one half-width before the strip
    }

    ribbon.SetBrightnessSweep(0.5f); // centre 0.5: column 2 of 4 at step 0.25
    EXPECT_EQ(0xFFFFFFFFu, v[4].color);
    EXPECT_EQ(0xFFFFFFFFu, v[5].color);
    EXPECT_EQ(0xFF000000u, v[0].color);
    EXPECT_EQ(0xFF000000u, v[2].color); // one half-width away: the edge of the band
    ribbon.sweepWidth = 0.5f;
    ribbon.SetBrightnessSweep(0.5f);
    // sweepWidth is the half-width of the band, so column 1 at distance 0.25 gets 1 - 0.25 / 0.5 =
    // 0.5 of full brightness.
    EXPECT_EQ(0xFF7F7F7Fu, v[2].color); // half a half-width away: 127.5, truncated

    ribbon.SetColors(0.3f, Color(1, 2, 3, 4));
    // The packed colour holds alpha in the top byte, then red, green and blue.
    EXPECT_EQ(0x04010203u, v[6].color);
    EXPECT_EQ(0.3f, ribbon.position);

    RibbonStrip empty;
    // Without keys and with zero steps no vertices are made, and the sweep must cope with the
    // empty buffer.
    empty.Build(0);
    empty.SetBrightnessSweep(0.5f);
    EXPECT_EQ(0, empty.buffer().GetVertexCount());
}
