// Vectors and matrices: normalisation threshold, products at wide precision, rotation axes.
#include <gtest/gtest.h>

#include <cmath>

#include "base/trig.h"
#include "base/vecmath.h"

namespace {

// Compares each component with exact equality, so every expected vector in these tables must be
// exactly the float the code computes, such as 0.6f and 0.8f in the 3-4-5 case.
void expectVec(const Vec3& actual, const Vec3& expected)
{
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

// The cases below expect normalize to leave a vector whose length is this value or less untouched,
// and to scale it to unit length from the next float above.
const float threshold = 0.00001f;

TEST(Vecmath, NormalizeScalesOnlyAboveTheThreshold)
{
    const struct {
        const char* name;
        Vec3 in, out;
    } cases[] = {
        {"zero stays", {0, 0, 0}, {0, 0, 0}},
        {"exactly the float threshold stays", {threshold, 0, 0}, {threshold, 0, 0}},
        {"below the threshold stays", {0, -threshold / 2, 0}, {0, -threshold / 2, 0}},
        {"just above the threshold scales", {std::nextafter(threshold, 1.0f), 0, 0}, {1, 0, 0}},
        {"3-4-5", {3, 4, 0}, {0.6f, 0.8f, 0}},
        {"negative", {0, 0, -2}, {0, 0, -1}},
    };
    // normalize works in place on its argument, so each case copies its input first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 v = c.in;
        normalize(v);
        expectVec(v, c.out);
    }
}

// Each case checks a × b one component at a time; for (1, 2, 3) × (4, 5, 6) that is (2·6 − 3·5,
// 3·4 − 1·6, 1·5 − 2·4) = (−3, 6, −3), and swapping the operands flips the sign.
TEST(Vecmath, CrossProducts)
{
    const struct {
        Vec3 a, b, out;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{1, 2, 3}, {2, 4, 6}, {0, 0, 0}},  // parallel
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
    };
    for (const auto& c : cases) {
        Vec3 out;
        cross(c.a, c.b, out);
        expectVec(out, c.out);
    }
}

TEST(Vecmath, ProductsAreFormedWiderThanFloat)
{
    // (1 + 2^-23)(1 - 2^-24) - 1 is 2^-24 - 2^-47: in float the product rounds to 1 and the
    // difference vanishes.
    const float up = 1.0f + 0x1p-23f;
    const float down = 1.0f - 0x1p-24f;
    Vec3 out;
    // The x component is up·down − 1·1; the expected value is worked out in double and rounded to
    // float only once, at the end.
    cross({0, up, 1}, {0, 1, down}, out);
    EXPECT_EQ(out.x, float(0x1p-24 - 0x1p-47));

    // dot hands back its sum unrounded.
    EXPECT_EQ(dot({up, 0, 0}, {up, 0, 0}), 1.0 + 0x1p-22 + 0x1p-46);
}

TEST(Vecmath, SubMayOverwriteAnInput)
{
    Vec3 a = {5, 7, 9};
    sub(a, {1, 2, 3}, a);
    expectVec(a, {4, 5, 6});
}

TEST(Vecmath, TransformIsMatrixTimesColumn)
{
    // Entries run row by row, so (1, 0, −1) gives the first column minus the third, (1 − 3, 4 − 6,
    // 7 − 9), and (0, 1, 0) picks the middle column.
    const Mat3 m = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    Vec3 out;
    transform(m, {1, 0, -1}, out);
    expectVec(out, {-2, -2, -2});
    transform(m, {0, 1, 0}, out);
    expectVec(out, {2, 5, 8});
}

TEST(Vecmath, RotationAtZeroIsTheIdentity)
{
    Mat3 m;
    rotationMatrix(m, 0, 0, 0);
    const float expected[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Reads the nine entries as consecutive floats starting at m0.
    const float* entries = &m.m0;
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(entries[i], expected[i]) << "m" << i;
    const Vec3 v = {1.5f, -2.25f, 3.125f};
    Vec3 out;
    transform(m, v, out);
    expectVec(out, v);
}

TEST(Vecmath, SingleAxisRotations)
{
    for (float angle : {0.3f, -1.2f, 2.5f, 3.14159265f}) {
        SCOPED_TRACE(angle);
        // The expected entries come from the same double-precision cosine and sine, rounded to
        // float, because the comparison below is exact.
        const float c = float(cosine(double(angle)));
        const float s = float(sine(double(angle)));
        const struct {
            const char* axis;
            float a, b, c;
            float m[9];
        } cases[] = {
            {"x (first angle)", angle, 0, 0, {1, 0, 0, 0, c, -s, 0, s, c}},
            {"y (second angle)", 0, angle, 0, {c, 0, s, 0, 1, 0, -s, 0, c}},
            {"z (third angle)", 0, 0, angle, {c, -s, 0, s, c, 0, 0, 0, 1}},
        };
        for (const auto& k : cases) {
            SCOPED_TRACE(k.axis);
            Mat3 m;
            rotationMatrix(m, k.a, k.b, k.c);
            const float* entries = &m.m0;
            for (int i = 0; i < 9; ++i)
                EXPECT_EQ(entries[i], k.m[i]) << "m" << i;
        }
    }
}

TEST(Vecmath, RotationTurnsAboutYThenXThenZ)
{
    const float a = 0.7f, b = -0.4f, c = 1.9f;
    Mat3 m;
    rotationMatrix(m, a, b, c);
    // Built with std::cos and std::sin rather than the functions of base/trig, and compared with a
    // tolerance of 1e-5 per component.
    const Mat3 rx = {1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a)};
    const Mat3 ry = {std::cos(b), 0, std::sin(b), 0, 1, 0, -std::sin(b), 0, std::cos(b)};
    const Mat3 rz = {std::cos(c), -std::sin(c), 0, std::sin(c), std::cos(c), 0, 0, 0, 1};
    // Applying ry, then rx, then rz must give what m gives, so m is Rz·Rx·Ry; the basis vectors
    // check each column of m and (3, −1, 2) checks a mix of them.
    for (const Vec3& v : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}, Vec3{3, -1, 2}}) {
        Vec3 afterY, afterX, expected, actual;
        transform(ry, v, afterY);
        transform(rx, afterY, afterX);
        transform(rz, afterX, expected);
        transform(m, v, actual);
        EXPECT_NEAR(actual.x, expected.x, 1e-5);
        EXPECT_NEAR(actual.y, expected.y, 1e-5);
        EXPECT_NEAR(actual.z, expected.z, 1e-5);
    }
}

}  // namespace
