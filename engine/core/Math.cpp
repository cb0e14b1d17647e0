/*
 * Implements the vector, matrix and quaternion math on plain values, with no state kept between
 * calls. Vector and matrix helpers build on each other: the axis rotations share one plane
 * rotation, and the matrix operators go through Multiply or the compound assignments. Quaternions
 * reach matrix form through ToMatrix, which both RotationYawPitchRoll and
 * FromScaleRotationTranslation use. FromScaleRotationTranslation writes that matrix transposed,
 * and Decompose undoes exactly this layout, so the two must be changed together.
 */
#include "core/Math.h"

#include <cmath>

#include "core/Random.h"
#include "core/Types.h"

namespace
{
    const float kTwoPi = 6.28318530717958647692f;

    float HermiteValue(float p0, float p1, float m0, float m1, float t)
    {
        const float t2 = t * t;
        const float t3 = t2 * t;
        // The four weights are 1, 0, 0, 0 at t = 0 and 0, 1, 0, 0 at t = 1, so the curve meets p0
        // and p1 exactly. At t = 0.5 they are 0.5, 0.5, 0.125 and -0.125. The tangents m0 and m1
        // are slopes per unit of t.
        return (2.0f * t3 - 3.0f * t2 + 1.0f) * p0 + (-2.0f * t3 + 3.0f * t2) * p1
             + (t3 - 2.0f * t2 + t) * m0 + (t3 - t2) * m1;
    }

    // A rotation that turns axis a towards axis b by angle, for row vectors;
    // the third axis stays.
    Matrix4 PlaneRotation(float angle, int a, int b)
    {
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        Matrix4 r;
        // Under p * M, row a is where unit axis a ends up. With a = 0, b = 1 and a quarter turn,
        // (1, 0, 0) becomes (0, 1, 0). Swapping a and b reverses the turn.
        r.m[a * 4 + a] = c;
        r.m[a * 4 + b] = s;
        r.m[b * 4 + a] = -s;
        r.m[b * 4 + b] = c;
        return r;
    }
}

float Vector3::Length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

void Vector3::Normalize()
{
    // The length is taken once, before any component changes. For (3, 0, 4) it is 5, so r is 0.2
    // and the result is (0.6, 0, 0.8).
    const float r = 1.0f / Length();
    x *= r;
    y *= r;
    z *= r;
}

float Vector3::Distance(const Vector3& other) const
{
    return (*this - other).Length();
}

// Because of the tolerance this equality is not transitive: a can equal b and b equal c while a
// differs from c. It is unsuitable for hashing or as a strict key comparison.
bool operator==(const Vector3& a, const Vector3& b)
{
    return NearlyEqual(a, b, 0.00001f);
}

bool NearlyEqual(const Vector3& a, const Vector3& b, float eps)
{
    return a.x - eps <= b.x && b.x <= a.x + eps
        && a.y - eps <= b.y && b.y <= a.y + eps
        && a.z - eps <= b.z && b.z <= a.z + eps;
}

float DotProduct(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3 CrossProduct(const Vector3& a, const Vector3& b)
{
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t)
{
    return a + (b - a) * t;
}

Vector3 LerpVector3(const Vector3& a, const Vector3& b, float t)
{
    // Returning the end points themselves avoids the rounding that a + (b - a) * t can leave at t
    // = 1, and keeps t outside 0 to 1 from overshooting.
    if (t <= 0.0f)
        return a;
    if (t >= 1.0f)
        return b;
    return a + (b - a) * t;
}

Vector3 Hermite(const Vector3& p0, const Vector3& p1, const Vector3& m0, const Vector3& m1, float t)
{
    return Vector3(HermiteValue(p0.x, p1.x, m0.x, m1.x, t),
                   HermiteValue(p0.y, p1.y, m0.y, m1.y, t),
                   HermiteValue(p0.z, p1.z, m0.z, m1.z, t));
}

FPoint Hermite(const FPoint& p0, const FPoint& p1, const FPoint& m0, const FPoint& m1, float t)
{
    return FPoint(HermiteValue(p0.x, p1.x, m0.x, m1.x, t), HermiteValue(p0.y, p1.y, m0.y, m1.y, t));
}

// Works on normalised copies, so neither vector may have zero length. Their z components still
// count towards the lengths and the dot product; only the choice of side looks at x and y alone.
float AngleBetween(const Vector3& a, const Vector3& b)
{
    Vector3 na = a;
    Vector3 nb = b;
    na.Normalize();
    nb.Normalize();
    float d = DotProduct(na, nb);
    // Rounding can push the dot product of two unit vectors slightly past 1 or -1, where acos
    // would give NaN.
    if (d > 1.0f)
        d = 1.0f;
    if (d < -1.0f)
        d = -1.0f;
    const float theta = std::acos(d);
    // acos only covers 0 to pi, so the sign of the cross product's z tells the side. From (1, 0,
    // 0) to (0, -1, 0), theta is pi/2 and z is -1, which gives 3*pi/2.
    if (na.x * nb.y - na.y * nb.x < 0.0f)
        return kTwoPi - theta;
    return theta;
}

void RotatePoint(FPoint& point, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Both results are computed from the old coordinates before either is stored; writing point.x
    // first would spoil y.
    const float x = point.x * c - point.y * s;
    const float y = point.x * s + point.y * c;
    point.x = x;
    point.y = y;
}

// ---------------------------------------------------------------------------

Matrix4::Matrix4()
{
    // The diagonal elements are 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

Matrix4::Matrix4(float m00, float m01, float m02, float m03,
                 float m10, float m11, float m12, float m13,
                 float m20, float m21, float m22, float m23,
                 float m30, float m31, float m32, float m33)
    : m{m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33}
{
}

// The product is built in a separate matrix and then assigned, so b may be this very matrix. The
// new transform is applied after the one already held.
Matrix4& Matrix4::operator*=(const Matrix4& b)
{
    *this = Multiply(*this, b);
    return *this;
}

Matrix4& Matrix4::operator+=(const Matrix4& b)
{
    for (int i = 0; i < 16; ++i)
        m[i] += b.m[i];
    return *this;
}

Matrix4& Matrix4::operator-=(const Matrix4& b)
{
    for (int i = 0; i < 16; ++i)
        m[i] -= b.m[i];
    return *this;
}

Matrix4& Matrix4::operator*=(float f)
{
    for (int i = 0; i < 16; ++i)
        m[i] *= f;
    return *this;
}

// Each element is row r of a times column col of b. With row vectors, p * (a * b) equals (p * a) *
// b, so a acts first.
Matrix4 Matrix4::Multiply(const Matrix4& a, const Matrix4& b)
{
    Matrix4 c;
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[4 * r + k] * b.m[4 * k + col];
            c.m[4 * r + col] = sum;
        }
    return c;
}

// Blending elements does not keep a rotation rigid: halfway between the identity and a half turn
// about z, the x and y axes shrink to zero. Quaternion::Slerp interpolates rotations proper.
Matrix4 Matrix4::Lerp(const Matrix4& from, const Matrix4& to, float t)
{
    Matrix4 r;
    for (int i = 0; i < 16; ++i)
        r.m[i] = from.m[i] + (to.m[i] - from.m[i]) * t;
    return r;
}

Matrix4 Matrix4::Identity()
{
    return Matrix4();
}

Matrix4& Matrix4::Identity(Matrix4& m)
{
    m = Matrix4();
    return m;
}

Matrix4 Matrix4::Scaling(float sx, float sy, float sz)
{
    Matrix4 r;
    r.m[0] = sx;
    r.m[5] = sy;
    r.m[10] = sz;
    return r;
}

Matrix4 Matrix4::Translation(float tx, float ty, float tz)
{
    Matrix4 r;
    r.m[12] = tx;
    r.m[13] = ty;
    r.m[14] = tz;
    return r;
}

Matrix4 Matrix4::RotationX(float angle)
{
    return PlaneRotation(angle, 1, 2);
}

// The axis order 2, 0 turns z towards x, which matches what ToMatrix gives for a pure yaw.
Matrix4 Matrix4::RotationY(float angle)
{
    return PlaneRotation(angle, 2, 0);
}

Matrix4 Matrix4::RotationZ(float angle)
{
    return PlaneRotation(angle, 0, 1);
}

Matrix4 Matrix4::RotationYawPitchRoll(float yaw, float pitch, float roll)
{
    return Quaternion::ToMatrix(Quaternion::FromYawPitchRoll(yaw, pitch, roll));
}

Matrix4 Matrix4::FromScaleRotationTranslation(const Quaternion& q, const Vector3& s, const Vector3& t)
{
    const Matrix4 rot = Quaternion::ToMatrix(q);
    // When all three factors pass the test against 1 they are ignored, so the upper block is the
    // plain rotation without tiny scale errors.
    const bool unscaled = NearlyEqual(1.0f, s.x, 0.001f) && NearlyEqual(1.0f, s.y, 0.001f)
                       && NearlyEqual(1.0f, s.z, 0.001f);
    const float scale[3] = {s.x, s.y, s.z};
    Matrix4 r;
    for (int row = 0; row < 3; ++row)
    {
        // Reading rot(col, row) transposes the rotation, so the result turns opposite to
        // ToMatrix(q): for a quarter turn about z, x goes to -y here instead of y. Scaling whole
        // rows applies the scale before the rotation.
        for (int col = 0; col < 3; ++col)
            r.m[4 * row + col] = unscaled ? rot(col, row) : scale[row] * rot(col, row);
        r.m[4 * row + 3] = 0.0f;
    }
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    r.m[15] = 1.0f;
    return r;
}

void Matrix4::Decompose(const Matrix4& m, Vector3& scale, Quaternion& rotation, Vector3& translation)
{
    const float* e = m.m;
    // With any off-diagonal element set, the scale is the length of each row. A purely diagonal
    // block gives its elements directly, signs included, so diag(1, -1, -1) becomes that scale
    // with no rotation.
    if (e[1] != 0.0f || e[2] != 0.0f || e[4] != 0.0f || e[6] != 0.0f || e[8] != 0.0f || e[9] != 0.0f)
    {
        scale.x = Vector3(e[0], e[1], e[2]).Length();
        scale.y = Vector3(e[4], e[5], e[6]).Length();
        scale.z = Vector3(e[8], e[9], e[10]).Length();
    }
    else
    {
        scale = Vector3(e[0], e[5], e[10]);
    }
    translation = Vector3(e[12], e[13], e[14]);

    // The rotation R is the one whose transpose, with each row scaled, gives
    // the upper 3x3 block: M(r, c) = s[r] * R(c, r).
    const float s[3] = {scale.x, scale.y, scale.z};
    // A zero factor would cause a division by zero below, and its axis direction is lost anyway,
    // so the rotation falls back to the identity.
    if (s[0] == 0.0f || s[1] == 0.0f || s[2] == 0.0f)
    {
        rotation = Quaternion();
        return;
    }
    float R[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            R[c][r] = e[4 * r + c] / s[r];

    const float trace = R[0][0] + R[1][1] + R[2][2];
    Quaternion q;
    // For a unit quaternion the trace is 4*w*w - 1, so k is 4*w and the differences of opposite
    // elements yield x, y and z. Otherwise the largest diagonal element picks the component to
    // solve first, which keeps the divisor k away from zero. A third of a turn about (1, 1, 1) has
    // trace 0 and equal diagonals, takes the last branch with k = 2, and gives 0.5 for all four
    // components.
    if (trace > 0.0f)
    {
        const float k = std::sqrt(trace + 1.0f) * 2.0f;
        q.w = 0.25f * k;
        q.x = (R[1][2] - R[2][1]) / k;
        q.y = (R[2][0] - R[0][2]) / k;
        q.z = (R[0][1] - R[1][0]) / k;
    }
    else if (R[0][0] > R[1][1] && R[0][0] > R[2][2])
    {
        const float k = std::sqrt(1.0f + R[0][0] - R[1][1] - R[2][2]) * 2.0f;
        q.x = 0.25f * k;
        q.w = (R[1][2] - R[2][1]) / k;
        q.y = (R[0][1] + R[1][0]) / k;
        q.z = (R[0][2] + R[2][0]) / k;
    }
    else if (R[1][1] > R[2][2])
    {
        const float k = std::sqrt(1.0f + R[1][1] - R[0][0] - R[2][2]) * 2.0f;
        q.y = 0.25f * k;
        q.w = (R[2][0] - R[0][2]) / k;
        q.x = (R[0][1] + R[1][0]) / k;
        q.z = (R[1][2] + R[2][1]) / k;
    }
    else
    {
        const float k = std::sqrt(1.0f + R[2][2] - R[0][0] - R[1][1]) * 2.0f;
        q.z = 0.25f * k;
        q.w = (R[0][1] - R[1][0]) / k;
        q.x = (R[0][2] + R[2][0]) / k;
        q.y = (R[1][2] + R[2][1]) / k;
    }
    rotation = q;
}

Matrix4 operator*(const Matrix4& a, const Matrix4& b)
{
    return Matrix4::Multiply(a, b);
}

Matrix4 operator+(const Matrix4& a, const Matrix4& b)
{
    Matrix4 r = a;
    r += b;
    return r;
}

Matrix4 operator-(const Matrix4& a, const Matrix4& b)
{
    Matrix4 r = a;
    r -= b;
    return r;
}

Matrix4 operator*(const Matrix4& a, float f)
{
    Matrix4 r = a;
    r *= f;
    return r;
}

// The fourth column is not read, so a projection would be lost here.
Vector3 operator*(const Vector3& p, const Matrix4& m)
{
    return Vector3(p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12],
                   p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
                   p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]);
}

bool NearlyEqual(const Matrix4& a, const Matrix4& b, float eps)
{
    // The negated test makes a NaN element count as different.
    for (int i = 0; i < 16; ++i)
        if (!(a.m[i] - eps <= b.m[i] && b.m[i] <= a.m[i] + eps))
            return false;
    return true;
}

// ---------------------------------------------------------------------------

Quaternion Quaternion::FromYawPitchRoll(float yaw, float pitch, float roll)
{
    const float sy = std::sin(yaw * 0.5f), cy = std::cos(yaw * 0.5f);
    const float sp = std::sin(pitch * 0.5f), cp = std::cos(pitch * 0.5f);
    const float sr = std::sin(roll * 0.5f), cr = std::cos(roll * 0.5f);
    // The product applies roll about z first, then pitch about x, then yaw about y, the same as
    // RotationZ(roll) * RotationX(pitch) * RotationY(yaw).
    return Quaternion(cy * sp * cr + sy * cp * sr,
                      sy * cp * cr - cy * sp * sr,
                      cy * cp * sr - sy * sp * cr,
                      cy * cp * cr + sy * sp * sr);
}

// Expects a unit quaternion; any other length yields a matrix that is not a pure rotation.
Matrix4 Quaternion::ToMatrix(const Quaternion& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    return Matrix4(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y), 0.0f,
                   2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x), 0.0f,
                   2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y), 0.0f,
                   0.0f, 0.0f, 0.0f, 1.0f);
}

Quaternion Quaternion::Slerp(const Quaternion& from, const Quaternion& to, float t)
{
    float d = from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w;
    Quaternion target = to;
    // q and -q are the same rotation, so flipping the target when the dot product is negative
    // takes the shorter way round.
    if (d < 0.0f)
    {
        d = -d;
        target = Quaternion(-to.x, -to.y, -to.z, -to.w);
    }
    float a, b;
    // Nearly equal inputs make sinTheta almost zero, so plain linear weights replace the division.
    // This also catches a dot product rounded above 1, which acos could not take.
    if (1.0f - d > 0.00001f)
    {
        const float theta = std::acos(d);
        const float sinTheta = std::sin(theta);
        a = std::sin((1.0f - t) * theta) / sinTheta;
        b = std::sin(t * theta) / sinTheta;
    }
    else
    {
        a = 1.0f - t;
        b = t;
    }
    return Quaternion(from.x * a + target.x * b, from.y * a + target.y * b,
                      from.z * a + target.z * b, from.w * a + target.w * b);
}
