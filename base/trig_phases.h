#pragma once
// The double-double arithmetic of base/trig.cpp and its quick phase. Only for trig.cpp.
#include <cstdint>

// Each product and sum below must round on its own: contracted into fused multiply-adds they
// give wrong results. The build turns contraction off for every compiler and a test checks
// trig.cpp's object code; clang also takes it from here.
#ifdef __clang__
#pragma STDC FP_CONTRACT OFF
#endif

namespace trig {

// hi + lo, |lo| at most an ulp of hi.
struct DoubleDouble {
    double hi, lo;
};

// s + e = a + b exactly.
inline DoubleDouble twoSum(double a, double b)
{
    const double s = a + b;
    const double bPart = s - a;
    const double aPart = s - bPart;
    return {s, (a - aPart) + (b - bPart)};
}

// s + e = a + b exactly, when |a| >= |b|.
inline DoubleDouble fastTwoSum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// a = hi + lo with both halves 26 bits or less, so that their products are exact.
inline DoubleDouble split(double a)
{
    const double t = 134217729.0 * a;  // 2^27 + 1
    const double hi = t - (t - a);
    return {hi, a - hi};
}

// p + e = a * b exactly, by halves.
inline DoubleDouble twoProduct(double a, double b)
{
    const double p = a * b;
    const DoubleDouble x = split(a), y = split(b);
    const double e = ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo;
    return {p, e};
}

inline DoubleDouble multiply(DoubleDouble a, DoubleDouble b)
{
    const DoubleDouble p = twoProduct(a.hi, b.hi);
    const double cross = a.hi * b.lo + a.lo * b.hi;
    return fastTwoSum(p.hi, p.lo + cross);
}

// Without cancellation to speak of: the series below add terms of falling size.
inline DoubleDouble add(DoubleDouble a, DoubleDouble b)
{
    const DoubleDouble s = twoSum(a.hi, b.hi);
    return fastTwoSum(s.hi, s.lo + (a.lo + b.lo));
}

// The quick phase. Below 2^19, k < 2^19 and the pieces of pi/2 (33, 33 and 53 bits) make
// k * P1 and k * P2 exact and x - k * P1 exact too (the two are within a factor of 2), so r
// is off by at most 2^-98, which relative to |r| >= 2^-20 is below 2^-78. Its series keep
// their first terms in double-double: what is left in plain doubles weighs at most 2^-13 of
// the value, so that its rounding errors stay near 2^-66. Measured below 2^-66 over millions
// of arguments; the bound leaves a margin of 16. tests/trig_cases prints the constants.
constexpr double quickLimit = 0x1p19;
constexpr double quickSmallest = 0x1p-20;
constexpr double quickErrorBound = 0x1p-62;
constexpr double twoOverPiRounded = 0x1.45f306dc9c883p-1;
constexpr double halfPi1 = 0x1.921fb544p+0;        // the first 33 bits of pi/2
constexpr double halfPi2 = 0x1.0b4611a6p-34;       // the next 33
constexpr double halfPi3 = 0x1.3198a2e037073p-69;  // the rest, rounded

// r as x - k * pi/2 with k the nearest integer to x * 2/pi, for pi/4 < x < quickLimit; false
// when r is too small for the quick phase's relative error.
inline bool quickReduce(double x, DoubleDouble& r, int& quadrant)
{
    const auto k = std::int64_t(x * twoOverPiRounded + 0.5);
    const double kd = double(k);
    const double y1 = x - kd * halfPi1;
    const DoubleDouble y2 = twoSum(y1, -(kd * halfPi2));
    const DoubleDouble y3 = twoSum(y2.hi, -(kd * halfPi3));
    r = fastTwoSum(y3.hi, y3.lo + y2.lo);
    quadrant = int(k & 3);
    return r.hi >= quickSmallest || r.hi <= -quickSmallest;
}

// The quick series' coefficients in plain doubles, lowest order first: sin's Q has
// (-1)^(i+1) / (2i+7)!, cos's (-1)^i / (2i+8)!.
constexpr double quickSineTail[] = {-0x1.a01a01a01a01ap-13, 0x1.71de3a556c734p-19, -0x1.ae64567f544e4p-26,
                                    0x1.6124613a86d09p-33,  -0x1.ae7f3e733b81fp-41, 0x1.952c77030ad4ap-49,
                                    -0x1.2f49b46814157p-57, 0x1.71b8ef6dcf572p-66};
constexpr double quickCosineTail[] = {0x1.a01a01a01a01ap-16,  -0x1.27e4fb7789f5cp-22, 0x1.1eed8eff8d898p-29,
                                      -0x1.93974a8c07c9dp-37, 0x1.ae7f3e733b81fp-45,  -0x1.6827863b97d97p-53,
                                      0x1.e542ba4020225p-62};
// And those in double-double: 1/5!, -1/3!; -1/6!, 1/4!.
constexpr DoubleDouble quickFifth = {0x1.1111111111111p-7, 0x1.1111111111111p-63};
constexpr DoubleDouble quickMinusThird = {-0x1.5555555555555p-3, -0x1.5555555555555p-57};
constexpr DoubleDouble quickMinusSixth = {-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65};
constexpr DoubleDouble quickFourth = {0x1.5555555555555p-5, 0x1.5555555555555p-59};

// w (c[0] + w (c[1] + ... + w c[n-1])), innermost first.
template <int n>
double tail(double w, const double (&c)[n])
{
    double t = w * c[n - 1];
    for (int i = n - 2; i >= 0; --i)
        t = w * (c[i] + t);
    return t;
}

// sin r = r + r^3 (-1/3! + z (1/5! + z Q(z))), z = r^2, |r| <= 0.8.
inline DoubleDouble quickSine(DoubleDouble r)
{
    const DoubleDouble z = multiply(r, r);
    const DoubleDouble fifth = add(quickFifth, {tail(z.hi, quickSineTail), 0.0});
    const DoubleDouble c = add(quickMinusThird, multiply(z, fifth));
    return add(r, multiply(multiply(r, z), c));
}

// cos r = 1 - z/2 + z^2 (1/4! + z (-1/6! + z Q(z))), z = r^2, |r| <= 0.8.
inline DoubleDouble quickCosine(DoubleDouble r)
{
    const DoubleDouble z = multiply(r, r);
    const DoubleDouble sixth = add(quickMinusSixth, {tail(z.hi, quickCosineTail), 0.0});
    const DoubleDouble c = add(quickFourth, multiply(z, sixth));
    const DoubleDouble head = add({1.0, 0.0}, {-0.5 * z.hi, -0.5 * z.lo});
    return add(head, multiply(multiply(z, z), c));
}

// Whether hi is the true value's rounding: hi + lo is normalised, so hi is its own rounding,
// and the true value's too when an error of relativeError either way cannot carry hi + lo over
// a rounding boundary.
inline bool settles(DoubleDouble v, double relativeError)
{
    const double error = (v.hi < 0 ? -v.hi : v.hi) * relativeError;
    return v.hi + (v.lo + error) == v.hi && v.hi + (v.lo - error) == v.hi;
}

// sin x (cosine false) or cos x by the quick phase, for 2^-27 <= |x| < quickLimit; false
// when it cannot settle the last bit, which the slower phases then do.
inline bool quickPhase(double x, bool cosine, double& result)
{
    const double a = x < 0 ? -x : x;
    DoubleDouble r = {a, 0.0};
    int quadrant = 0;
    if (a > 0x1.921fb54442d18p-1 && !quickReduce(a, r, quadrant))  // pi/4 rounded down
        return false;
    // sin(k*pi/2 + r) is sin r, cos r, -sin r, -cos r for k = 0..3; cos x = sin(x + pi/2).
    const int k = (quadrant + (cosine ? 1 : 0)) & 3;
    const DoubleDouble v = (k & 1) == 0 ? quickSine(r) : quickCosine(r);
    if (!settles(v, quickErrorBound))
        return false;
    const bool negative = (k >= 2) != (!cosine && x < 0);
    result = negative ? -v.hi : v.hi;
    return true;
}

}  // namespace trig
