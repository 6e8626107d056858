#include "base/vecmath.h"

#include <cmath>

#include "base/trig.h"

double dot(const Vec3& a, const Vec3& b)
{
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}

void cross(const Vec3& a, const Vec3& b, Vec3& out)
{
    out.x = float(double(a.y) * b.z - double(a.z) * b.y);
    out.y = float(double(a.z) * b.x - double(a.x) * b.z);
    out.z = float(double(a.x) * b.y - double(a.y) * b.x);
}

void sub(const Vec3& a, const Vec3& b, Vec3& out)
{
    out.x = a.x - b.x;
    out.y = a.y - b.y;
    out.z = a.z - b.z;
}

void normalize(Vec3& v)
{
    const double length = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    if (length > double(0.00001f)) {  // the float threshold, a hair below 0.00001
        v.x = float(v.x / length);
        v.y = float(v.y / length);
        v.z = float(v.z / length);
    }
}

void transform(const Mat3& m, const Vec3& v, Vec3& out)
{
    out.x = float(double(m.m0) * v.x + double(m.m1) * v.y + double(m.m2) * v.z);
    out.y = float(double(m.m3) * v.x + double(m.m4) * v.y + double(m.m5) * v.z);
    out.z = float(double(m.m6) * v.x + double(m.m7) * v.y + double(m.m8) * v.z);
}

void rotationMatrix(Mat3& m, float a, float b, float c)
{
    // The sines stay unrounded, the cosines are rounded to float, except that cc*cb takes the
    // unrounded cc; that product and sb*sc (in m5 only) are rounded where they are reused.
    // These exact roundings make every frame of the meshes reproducible to the bit, and our
    // own correctly rounded sine and cosine make it the same bits on every platform.
    const double sa = sine(double(a));
    const double sb = sine(double(b));
    const double sc = sine(double(c));
    const double ccExact = cosine(double(c));
    const double ca = float(cosine(double(a)));
    const double cb = float(cosine(double(b)));
    const double cc = float(ccExact);
    const double ccCb = float(ccExact * cb);
    const double sbSc = float(sb * sc);

    m.m0 = float(ccCb - sa * sb * sc);
    m.m1 = float(-ca * sc);
    m.m2 = float(cc * sb + sa * cb * sc);
    m.m3 = float(sc * cb + sa * sb * cc);
    m.m4 = float(ca * cc);
    m.m5 = float(sbSc - sa * ccCb);
    m.m6 = float(-ca * sb);
    m.m7 = float(sa);
    m.m8 = float(ca * cb);
}
