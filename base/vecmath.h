#pragma once

// Small fixed-size linear algebra for the meshes. Stored values are 32-bit floats; each
// operation works in double and rounds where it stores, so results are the same on every
// build whatever the compiler keeps in registers.

struct Vec3 {
    float x, y, z;
};

// Row-major: m0 m1 m2 is the first row. Applied to column vectors (transform computes M*v).
struct Mat3 {
    float m0, m1, m2, m3, m4, m5, m6, m7, m8;
};

// Unrounded: the caller rounds where it stores the result.
double dot(const Vec3& a, const Vec3& b);
// out = a x b. out must not be a or b: out.x is stored before b is read in full.
void cross(const Vec3& a, const Vec3& b, Vec3& out);
// out = a - b, per component; out may be a or b.
void sub(const Vec3& a, const Vec3& b, Vec3& out);
// Divides v by its length when that is greater than 0.00001 (as a float); else leaves v alone.
void normalize(Vec3& v);
// out = m*v. out must not be v.
void transform(const Mat3& m, const Vec3& v, Vec3& out);
// m = Rz(c)*Rx(a)*Ry(b): turns a vector by b about y, then a about x, then c about z (radians).
void rotationMatrix(Mat3& m, float a, float b, float c);
