#pragma once

// Small 3D math in the row-vector convention: a point p is transformed as
// p * M, matrices are stored row by row and the translation sits in the
// fourth row. Angles are in radians. Everything computes in single precision.

struct FPoint;
struct Quaternion;

struct Vector3
{
    float x, y, z;

    Vector3() : x(0.0f), y(0.0f), z(0.0f) {}
    explicit Vector3(float v) : x(v), y(v), z(v) {}
    Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float f) { x *= f; y *= f; z *= f; return *this; }
    Vector3& operator/=(float f) { const float r = 1.0f / f; x *= r; y *= r; z *= r; return *this; }

    float Length() const;
    // Scales the vector to unit length; a zero vector must not be normalised.
    void Normalize();
    float Distance(const Vector3& other) const;
};

inline Vector3 operator+(const Vector3& a, const Vector3& b) { return Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector3 operator-(const Vector3& a, const Vector3& b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector3 operator*(const Vector3& v, float f) { return Vector3(v.x * f, v.y * f, v.z * f); }
inline Vector3 operator*(float f, const Vector3& v) { return Vector3(v.x * f, v.y * f, v.z * f); }
inline Vector3 operator/(const Vector3& v, float f) { const float r = 1.0f / f; return Vector3(v.x * r, v.y * r, v.z * r); }
// Component-wise equality within 0.00001 (inclusive).
bool operator==(const Vector3& a, const Vector3& b);
inline bool operator!=(const Vector3& a, const Vector3& b) { return !(a == b); }

// Every component of b lies within [a - eps, a + eps].
bool NearlyEqual(const Vector3& a, const Vector3& b, float eps);
float DotProduct(const Vector3& a, const Vector3& b);
Vector3 CrossProduct(const Vector3& a, const Vector3& b);
// a + (b - a) * t, t not clamped.
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
// a for t <= 0, b for t >= 1, else a + (b - a) * t.
Vector3 LerpVector3(const Vector3& a, const Vector3& b, float t);
// Cubic Hermite interpolation per component from two points and two tangents.
Vector3 Hermite(const Vector3& p0, const Vector3& p1, const Vector3& m0, const Vector3& m1, float t);
// Counter-clockwise angle from a to b in the xy plane, in [0, 2*pi).
float AngleBetween(const Vector3& a, const Vector3& b);
// Rotates a 2D point about the origin in place, counter-clockwise for y up.
void RotatePoint(FPoint& point, float angle);

struct Matrix4
{
    // Element 4 * r + c is row r, column c.
    float m[16];

    // The identity.
    Matrix4();
    Matrix4(float m00, float m01, float m02, float m03,
            float m10, float m11, float m12, float m13,
            float m20, float m21, float m22, float m23,
            float m30, float m31, float m32, float m33);

    float& operator()(int row, int col) { return m[4 * row + col]; }
    float operator()(int row, int col) const { return m[4 * row + col]; }
    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }

    Matrix4& operator*=(const Matrix4& b);
    Matrix4& operator+=(const Matrix4& b);
    Matrix4& operator-=(const Matrix4& b);
    Matrix4& operator*=(float f);

    // C = A * B.
    static Matrix4 Multiply(const Matrix4& a, const Matrix4& b);
    // from + (to - from) * t element by element, t not clamped.
    static Matrix4 Lerp(const Matrix4& from, const Matrix4& to, float t);
    static Matrix4 Identity();
    // Makes m the identity and returns it.
    static Matrix4& Identity(Matrix4& m);
    static Matrix4 Scaling(float sx, float sy, float sz);
    static Matrix4 Scaling(const Vector3& s) { return Scaling(s.x, s.y, s.z); }
    static Matrix4 Translation(float tx, float ty, float tz);
    static Matrix4 Translation(const Vector3& t) { return Translation(t.x, t.y, t.z); }
    static Matrix4 RotationX(float angle);
    static Matrix4 RotationY(float angle);
    static Matrix4 RotationZ(float angle);
    static Matrix4 RotationYawPitchRoll(float yaw, float pitch, float roll);
    static Matrix4 FromScaleRotationTranslation(const Quaternion& q, const Vector3& s, const Vector3& t);
    // Splits an affine matrix into scale, rotation and translation, such that
    // FromScaleRotationTranslation(rotation, scale, translation) rebuilds it.
    static void Decompose(const Matrix4& m, Vector3& scale, Quaternion& rotation, Vector3& translation);
};

Matrix4 operator*(const Matrix4& a, const Matrix4& b);
Matrix4 operator+(const Matrix4& a, const Matrix4& b);
Matrix4 operator-(const Matrix4& a, const Matrix4& b);
Matrix4 operator*(const Matrix4& a, float f);
// Row vector times matrix, with the point's w taken as 1 (no division).
Vector3 operator*(const Vector3& p, const Matrix4& m);
// Every element of b lies within [a - eps, a + eps].
bool NearlyEqual(const Matrix4& a, const Matrix4& b, float eps);

struct Quaternion
{
    float x, y, z, w;

    Quaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static Quaternion FromYawPitchRoll(float yaw, float pitch, float roll);
    static Matrix4 ToMatrix(const Quaternion& q);
    // Spherical interpolation along the shorter arc; not renormalised.
    static Quaternion Slerp(const Quaternion& from, const Quaternion& to, float t);
};
