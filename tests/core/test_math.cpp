/*
 * Pins down the conventions of the vector, matrix, quaternion and curve code with small worked
 * numbers. Vectors are rows multiplied from the left, translation sits in matrix elements 12 to
 * 14, and angles are in radians. Code that relies on which interpolation clamps, or on the order
 * in which rotations combine, depends on the results fixed here. Vector results are mostly
 * compared with ==, which has a small tolerance of its own, checked by the first test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/Math.h"
#include "core/Spline.h"
#include "core/Types.h"

namespace
{
    const float kPi = 3.14159265358979f;

    // Compares component by component, so q and -q count as different although they are the same
    // rotation. The slerp tests rely on this to check the sign as well.
    void ExpectQuat(const Quaternion& e, const Quaternion& q, float eps, const std::string& what)
    {
        EXPECT_NEAR(e.x, q.x, eps) << what;
        EXPECT_NEAR(e.y, q.y, eps) << what;
        EXPECT_NEAR(e.z, q.z, eps) << what;
        EXPECT_NEAR(e.w, q.w, eps) << what;
    }
}

TEST(FoundationMath, Vector3Equality)
{
    // Equality allows a difference near 0.00001 in a coordinate: 0.000009 passes and 0.00002 does
    // not. Every EXPECT_EQ on vectors below inherits this.
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1.000009f, 2, 3));
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1.00002f, 2, 3));
    EXPECT_TRUE(Vector3(1, 2, 3) != Vector3(1, 2, 3.1f));
    // The bound itself still counts as near, and it applies to each coordinate, so a single 0.51
    // is enough to fail.
    EXPECT_TRUE(NearlyEqual(Vector3(0, 0, 0), Vector3(0.5f, -0.5f, 0.5f), 0.5f));
    EXPECT_FALSE(NearlyEqual(Vector3(0, 0, 0), Vector3(0.5f, -0.51f, 0.5f), 0.5f));
}

TEST(FoundationMath, Vector3Operations)
{
    EXPECT_EQ(Vector3(-3, 6, -3), CrossProduct(Vector3(1, 2, 3), Vector3(4, 5, 6)));
    EXPECT_FLOAT_EQ(32.0f, DotProduct(Vector3(1, 2, 3), Vector3(4, 5, 6)));
    Vector3 v(3, 0, 4);
    EXPECT_FLOAT_EQ(5.0f, v.Length());
    v.Normalize();
    EXPECT_EQ(Vector3(0.6f, 0, 0.8f), v);
    EXPECT_EQ(Vector3(2, 2, 2), Vector3(4, 4, 4) / 2.0f);
    // 1 + (2 - 1) * 2 = 3, past the end point. LerpVector3 stops at 2 for the same input.
    EXPECT_EQ(Vector3(3, 3, 3), Lerp(Vector3(1), Vector3(2), 2.0f));      // not clamped
    EXPECT_EQ(Vector3(2), LerpVector3(Vector3(1), Vector3(2), 2.0f));     // clamped
    EXPECT_EQ(Vector3(1), LerpVector3(Vector3(1), Vector3(2), -1.0f));
    EXPECT_EQ(Vector3(1.25f), LerpVector3(Vector3(1), Vector3(2), 0.25f));
    EXPECT_EQ(Vector3(0.5f, 0.5f, 0.5f), Hermite(Vector3(0), Vector3(1), Vector3(0), Vector3(0), 0.5f));
    FPoint p(1, 0);
    // Turns the point in place. The tolerance is needed because the float value of pi / 2 is not
    // exact.
    RotatePoint(p, kPi / 2);
    EXPECT_NEAR(0.0f, p.x, 1e-6f);
    EXPECT_NEAR(1.0f, p.y, 1e-6f);
}

// The vector and point forms interpolate each coordinate with the same
// cubic rule as the curves, tangents included.
TEST(FoundationMath, HermiteMatchesTheCurveRule)
{
    // The values differ between axes and between tangents, so a mixed-up coordinate or swapped
    // tangent changes the result.
    const Vector3 p0(1, -2, 0.5f), p1(4, 3, -1), m0(2, 0, -3), m1(-1, 5, 1);
    for (float t : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f})
    {
        const Vector3 v = Hermite(p0, p1, m0, m1, t);
        EXPECT_FLOAT_EQ(HermiteInterpolate(p0.x, p1.x, m0.x, m1.x, t), v.x) << t;
        EXPECT_FLOAT_EQ(HermiteInterpolate(p0.y, p1.y, m0.y, m1.y, t), v.y) << t;
        EXPECT_FLOAT_EQ(HermiteInterpolate(p0.z, p1.z, m0.z, m1.z, t), v.z) << t;
        const FPoint f = Hermite(FPoint(p0.x, p0.y), FPoint(p1.x, p1.y), FPoint(m0.x, m0.y), FPoint(m1.x, m1.y), t);
        EXPECT_FLOAT_EQ(v.x, f.x) << t;
        EXPECT_FLOAT_EQ(v.y, f.y) << t;
    }
    // Tangent weights at the midpoint: +1/8 for the start tangent, -1/8 for the end one.
    EXPECT_FLOAT_EQ(0.125f, Hermite(Vector3(0), Vector3(0), Vector3(1), Vector3(0), 0.5f).x);
    EXPECT_FLOAT_EQ(-0.125f, Hermite(Vector3(0), Vector3(0), Vector3(0), Vector3(1), 0.5f).x);
}

TEST(FoundationMath, AngleBetweenIsCounterClockwise)
{
    struct Case { Vector3 a, b; float angle; };
    // The angle runs from a to b within one full turn, so swapping the vectors turns 90 degrees
    // into 270, and -45 degrees is reported as 7/4 pi. Lengths do not matter.
    const Case cases[] = {
        {Vector3(1, 0, 0), Vector3(0, 1, 0), kPi / 2},
        {Vector3(0, 1, 0), Vector3(1, 0, 0), 3 * kPi / 2},
        {Vector3(2, 0, 0), Vector3(5, 0, 0), 0.0f},
        {Vector3(1, 0, 0), Vector3(-3, 0, 0), kPi},
        {Vector3(1, 1, 0), Vector3(-1, 1, 0), kPi / 2},
        {Vector3(1, 0, 0), Vector3(1, -1, 0), 7 * kPi / 4},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.angle, AngleBetween(c.a, c.b), 1e-5f) << c.b.x << "," << c.b.y;
}

TEST(FoundationMath, RotationMatrices)
{
    // Row vector times matrix.
    EXPECT_EQ(Vector3(1, 0, 0), Vector3(0, 0, 1) * Matrix4::RotationY(kPi / 2));
    EXPECT_EQ(Vector3(0, 0, 1), Vector3(0, 1, 0) * Matrix4::RotationX(kPi / 2));
    EXPECT_EQ(Vector3(0, 1, 0), Vector3(1, 0, 0) * Matrix4::RotationZ(kPi / 2));
    EXPECT_EQ(Vector3(11, 22, 33), Vector3(1, 2, 3) * Matrix4::Translation(10, 20, 30));
    EXPECT_EQ(Vector3(2, 6, 12), Vector3(1, 2, 3) * Matrix4::Scaling(2, 3, 4));

    // Products apply left to right: scale first, then move.
    const Matrix4 m = Matrix4::Scaling(2, 2, 2) * Matrix4::Translation(1, 0, 0);
    // 1 * 2 + 1 = 3. Moving first would give (1 + 1) * 2 = 4.
    EXPECT_EQ(Vector3(3, 0, 0), Vector3(1, 0, 0) * m);

    const Quaternion q = Quaternion::FromYawPitchRoll(0, 0, 0);
    ExpectQuat(Quaternion(0, 0, 0, 1), q, 0.0f, "zero angles");
    EXPECT_TRUE(NearlyEqual(Matrix4(), Quaternion::ToMatrix(q), 0.0f));

    // Yaw, pitch and roll turn about y, x and z; as one rotation they equal
    // roll, then pitch, then yaw.
    const float yaw = 0.3f, pitch = -0.7f, roll = 1.1f;
    const Matrix4 expected = Matrix4::RotationZ(roll) * Matrix4::RotationX(pitch) * Matrix4::RotationY(yaw);
    EXPECT_TRUE(NearlyEqual(expected, Matrix4::RotationYawPitchRoll(yaw, pitch, roll), 1e-5f));

    // Starts from a translation, so the test would notice if Identity left old elements standing.
    Matrix4 ident = Matrix4::Translation(5, 5, 5);
    Matrix4::Identity(ident);
    EXPECT_TRUE(NearlyEqual(Matrix4(), ident, 0.0f));
}

TEST(FoundationMath, MatrixArithmetic)
{
    const Matrix4 a = Matrix4::Translation(1, 2, 3);
    const Matrix4 b = Matrix4::Scaling(2, 2, 2);
    Matrix4 c = a;
    c *= b;
    EXPECT_TRUE(NearlyEqual(Matrix4::Multiply(a, b), c, 0.0f));
    // Row 3 holds the translation, and the flat index is row * 4 + column, so [13] is row 3,
    // column 1. The scale after the move doubles (1, 2, 3), giving 2 and 4 here.
    EXPECT_EQ(2.0f, c(3, 0));
    EXPECT_EQ(4.0f, c[13]);
    const Matrix4 sum = a + b;
    EXPECT_EQ(3.0f, sum[0]);
    EXPECT_EQ(0.0f, (a - a)[12]);
    EXPECT_EQ(4.0f, (b * 2.0f)[5]);
    const Matrix4 half = Matrix4::Lerp(a, b, 0.5f);
    EXPECT_EQ(1.5f, half[0]);
    EXPECT_EQ(0.5f, half[12]);
    // Element 12 goes from 1 to 0, so t = 2 gives 1 + (0 - 1) * 2 = -1.
    EXPECT_EQ(-1.0f, Matrix4::Lerp(a, b, 2.0f)[12]); // not clamped
}

TEST(FoundationMath, Slerp)
{
    const Quaternion a = Quaternion::FromYawPitchRoll(0.4f, 0.2f, -0.3f);
    const Quaternion b = Quaternion::FromYawPitchRoll(-1.0f, 0.5f, 0.9f);
    const Quaternion negA(-a.x, -a.y, -a.z, -a.w);
    // Equal inputs have no angle between them, where the usual division by its sine would break
    // down. The result must stay a for each t, even beyond 1.
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f, 1.5f})
    {
        ExpectQuat(a, Quaternion::Slerp(a, a, t), 1e-6f, "equal");
        ExpectQuat(a, Quaternion::Slerp(a, negA, t), 1e-6f, "opposite sign");
    }
    ExpectQuat(a, Quaternion::Slerp(a, b, 0.0f), 1e-6f, "t=0");
    ExpectQuat(b, Quaternion::Slerp(a, b, 1.0f), 1e-5f, "t=1");
    // The shorter arc: -b is the same rotation as b.
    const Quaternion negB(-b.x, -b.y, -b.z, -b.w);
    // Slerp has to give the same components for b and -b, not merely an equal rotation.
    ExpectQuat(Quaternion::Slerp(a, b, 0.3f), Quaternion::Slerp(a, negB, 0.3f), 1e-6f, "shorter arc");

    // Halfway about one axis is the half angle.
    const Quaternion z0 = Quaternion::FromYawPitchRoll(0, 0, 0);
    const Quaternion z90 = Quaternion::FromYawPitchRoll(0, 0, kPi / 2);
    ExpectQuat(Quaternion::FromYawPitchRoll(0, 0, kPi / 4), Quaternion::Slerp(z0, z90, 0.5f), 1e-6f, "half");
}

TEST(FoundationMath, ScaleRotationTranslation)
{
    const Quaternion q = Quaternion::FromYawPitchRoll(0.5f, -0.25f, 1.0f);
    const Matrix4 r = Quaternion::ToMatrix(q);
    const Vector3 t(7, 8, 9);

    // Within 0.001 of 1 the scale is ignored.
    const Matrix4 unscaled = Matrix4::FromScaleRotationTranslation(q, Vector3(1.0005f, 1, 1), t);
    const Matrix4 scaled = Matrix4::FromScaleRotationTranslation(q, Vector3(1.002f, 1, 1), t);
    for (int c = 0; c < 3; ++c)
    {
        // The indices are swapped on purpose: the combined matrix holds the rotation transposed
        // against ToMatrix. The x scale multiplies row 0 only, so row 1 equals the bare rotation.
        EXPECT_EQ(r(c, 0), unscaled(0, c));
        EXPECT_EQ(1.002f * r(c, 0), scaled(0, c));
        EXPECT_EQ(r(c, 1), scaled(1, c));
    }
    EXPECT_EQ(0.0f, scaled[3]);
    EXPECT_EQ(7.0f, scaled[12]);
    EXPECT_EQ(9.0f, scaled[14]);
    EXPECT_EQ(1.0f, scaled[15]);
}

TEST(FoundationMath, DecomposeGivesBackTheParts)
{
    struct Case { float yaw, pitch, roll; Vector3 s; };
    // The half turns give a quaternion with w at or near 0, so the rotation cannot be recovered by
    // dividing by w.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, Vector3(1, 1, 1)},
        {0.5f, -0.25f, 1.0f, Vector3(2, 3, 0.5f)},
        {3.0f, 0.1f, -2.9f, Vector3(1, 1, 1)},      // w near 0
        {kPi, 0.0f, 0.0f, Vector3(4, 4, 4)},
        {0.0f, kPi, 0.0f, Vector3(1, 2, 1)},
        {0.0f, 0.0f, kPi, Vector3(1, 1, 3)},
    };
    for (const Case& c : cases)
    {
        const Quaternion q = Quaternion::FromYawPitchRoll(c.yaw, c.pitch, c.roll);
        const Vector3 t(-1, 2, -3);
        const Matrix4 m = Matrix4::FromScaleRotationTranslation(q, c.s, t);
        Vector3 scale, translation;
        // Starts with impossible values, so a component that Decompose leaves unset shows up.
        Quaternion rot(9, 9, 9, 9);
        Matrix4::Decompose(m, scale, rot, translation);
        EXPECT_TRUE(NearlyEqual(c.s, scale, 1e-5f)) << c.yaw;
        EXPECT_EQ(t, translation);
        // Rebuilds the matrix instead of comparing quaternions, since rot may come back as -q and
        // still be right.
        const Matrix4 back = Matrix4::FromScaleRotationTranslation(rot, scale, translation);
        EXPECT_TRUE(NearlyEqual(m, back, 1e-5f)) << c.yaw << " " << c.pitch << " " << c.roll;
    }

    // A diagonal matrix keeps its signed diagonal as the scale.
    Vector3 scale, translation;
    Quaternion rot;
    Matrix4::Decompose(Matrix4::Scaling(-2, 3, 4) * Matrix4::Translation(1, 1, 1), scale, rot, translation);
    EXPECT_EQ(Vector3(-2, 3, 4), scale);
    EXPECT_EQ(Vector3(1, 1, 1), translation);
}
