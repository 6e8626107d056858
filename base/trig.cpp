// Sine and cosine from IEEE double +, -, *, / and integer arithmetic alone: no libm call, no
// contracted multiply-add, no long double, and every constant written out (tests/trig_cases
// prints them), so any compiler on any CPU computes the same bits.
//
// x = k*pi/2 + r with |r| <= pi/4, then the Taylor series of sin or cos at |r|:
// - |x| < 2^-27: sin x rounds to x and cos x to 1, nothing to compute;
// - |x| <= pi/4: r = x;
// - above: an exact reduction in integers with 1344 bits of 2/pi, enough for the largest
//   double, which leaves r in 256-bit fixed point.
// Three phases, each taken only when the one before cannot settle the last bit:
// - quick: below 2^19, a reduction by pi/2 in three pieces and a short series, to about
//   2^-66; it decides all but about one argument in 300;
// - double-double: the series to about 2^-104, which leaves arguments within 2^-96 of a
//   rounding boundary (the published hard-to-round cases, by chance about one random
//   argument in 2^42);
// - the series again in 256-bit fixed point. The hardest known doubles need under 120 bits;
//   even r near a multiple of pi/2 (never below 2^-62 for a double) keeps more than 190.
#include "base/trig.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "base/trig_phases.h"

namespace {

using u64 = std::uint64_t;
using trig::add, trig::DoubleDouble, trig::multiply, trig::settles;

constexpr u64 mantissaMask = (u64(1) << 52) - 1;
constexpr u64 implicitBit = u64(1) << 52;

double fromBits(u64 bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

u64 bitsOf(double d)
{
    u64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

// 2^k for -1022 <= k <= 1023.
double powerOfTwo(int k)
{
    return fromBits(u64(1023 + k) << 52);
}

// Unsigned fixed point in [0, 1): the sum of word[i] * 2^(-64(i+1)).
constexpr int fixedWords = 4;
struct Fixed {
    u64 word[fixedWords];
};

// high * 2^64 + low = a * b, in 32-bit halves so that every target has it.
void multiply64(u64 a, u64 b, u64& high, u64& low)
{
    const u64 a0 = a & 0xFFFFFFFF, a1 = a >> 32, b0 = b & 0xFFFFFFFF, b1 = b >> 32;
    const u64 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const u64 middle = (p00 >> 32) + (p01 & 0xFFFFFFFF) + (p10 & 0xFFFFFFFF);
    low = (middle << 32) | (p00 & 0xFFFFFFFF);
    high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

// The 64 bits of words[0..count) from bit `position` on (0: the top bit of words[0]); bits
// past the end read as 0.
u64 bitsAt(const u64* words, int count, int position)
{
    const int w = position / 64, b = position % 64;
    if (w >= count)
        return 0;
    u64 bits = words[w] << b;
    if (b != 0 && w + 1 < count)
        bits |= words[w + 1] >> (64 - b);
    return bits;
}

// The position of the top one bit, as bitsAt counts; 64 * fixedWords for 0.
int leadingOne(const Fixed& a)
{
    for (int w = 0; w < fixedWords; ++w)
        if (a.word[w] != 0)
            return 64 * w + std::countl_zero(a.word[w]);
    return 64 * fixedWords;
}

bool isZero(const Fixed& a)
{
    return leadingOne(a) == 64 * fixedWords;
}

// a * b, truncated to the fixed-point grid.
Fixed multiply(const Fixed& a, const Fixed& b)
{
    u64 product[2 * fixedWords] = {};
    for (int i = fixedWords - 1; i >= 0; --i) {
        u64 carry = 0;
        for (int j = fixedWords - 1; j >= 0; --j) {
            u64 high, low;
            multiply64(a.word[i], b.word[j], high, low);
            u64 sum = product[i + j + 1] + low;
            high += sum < low;
            sum += carry;
            high += sum < carry;
            product[i + j + 1] = sum;
            carry = high;
        }
        product[i] = carry;
    }
    Fixed result;
    for (int i = 0; i < fixedWords; ++i)
        result.word[i] = product[i];
    return result;
}

// a / divisor, truncated; divisor < 2^32.
Fixed divide(const Fixed& a, u64 divisor)
{
    Fixed result;
    u64 remainder = 0;
    for (int i = 0; i < fixedWords; ++i) {
        const u64 upper = remainder << 32 | a.word[i] >> 32;
        remainder = upper % divisor;
        const u64 lower = remainder << 32 | (a.word[i] & 0xFFFFFFFF);
        remainder = lower % divisor;
        result.word[i] = (upper / divisor) << 32 | lower / divisor;
    }
    return result;
}

// a + b or a - b, modulo 1.
void addTo(Fixed& a, const Fixed& b)
{
    u64 carry = 0;
    for (int i = fixedWords - 1; i >= 0; --i) {
        u64 sum = a.word[i] + b.word[i];
        const u64 carryOut = sum < b.word[i];
        sum += carry;
        carry = carryOut + (sum < carry);
        a.word[i] = sum;
    }
}

void subtractFrom(Fixed& a, const Fixed& b)
{
    u64 borrow = 0;
    for (int i = fixedWords - 1; i >= 0; --i) {
        const u64 difference = a.word[i] - b.word[i];
        const u64 borrowOut = a.word[i] < b.word[i];
        a.word[i] = difference - borrow;
        borrow = borrowOut + (difference < borrow);
    }
}

// 1 - a, for 0 < a < 1.
Fixed oneMinus(const Fixed& a)
{
    Fixed result = {};
    subtractFrom(result, a);
    return result;
}

// x exactly, for 2^-27 <= x < 1.
Fixed toFixed(double x)
{
    const u64 bits = bitsOf(x);
    const int lead = 1022 - int(bits >> 52);  // the leading one's position, as bitsAt counts
    const u64 top = ((bits & mantissaMask) | implicitBit) << 11;
    Fixed f = {};
    f.word[0] = top >> lead;
    if (lead != 0)
        f.word[1] = top << (64 - lead);
    return f;
}

// The top 106 bits of a, truncated.
DoubleDouble toDoubleDouble(const Fixed& a)
{
    const int lead = leadingOne(a);
    if (lead == 64 * fixedWords)
        return {0.0, 0.0};
    const auto high = std::int64_t(bitsAt(a.word, fixedWords, lead) >> 11);
    const auto low = std::int64_t(bitsAt(a.word, fixedWords, lead + 53) >> 11);
    return {double(high) * powerOfTwo(-(lead + 53)), double(low) * powerOfTwo(-(lead + 106))};
}

// a rounded to the nearest double, ties to even.
double roundToDouble(const Fixed& a)
{
    const int lead = leadingOne(a);
    if (lead == 64 * fixedWords)
        return 0.0;
    const u64 top = bitsAt(a.word, fixedWords, lead);
    u64 mantissa = top >> 11;
    const bool half = (top >> 10 & 1) != 0;
    bool below = (top & 0x3FF) != 0;
    for (int p = lead + 64; p < 64 * fixedWords && !below; p += 64)
        below = bitsAt(a.word, fixedWords, p) != 0;
    if (half && (below || (mantissa & 1) != 0))
        mantissa += 1;
    // 1.m * 2^-(lead + 1); a mantissa rounded up to 2^53 carries into the exponent.
    return fromBits((u64(1022 - lead) << 52) + (mantissa - implicitBit));
}

// The fraction bits of 2/pi, most significant first: enough for x * 2/pi modulo 4 to within
// 2^-266 for every double.
constexpr u64 twoOverPi[21] = {
    0xa2f9836e4e441529, 0xfc2757d1f534ddc0, 0xdb6295993c439041, 0xfe5163abdebbc561, 0xb7246e3a424dd2e0,
    0x06492eea09d1921c, 0xfe1deb1cb129a73e, 0xe88235f52ebb4484, 0xe99c7026b45f7e41, 0x3991d639835339f4,
    0x9c845f8bbdf9283b, 0x1ff897ffde05980f, 0xef2f118b5a0a6d1f, 0x6d367ecf27cb09b7, 0x4f463f669e5fea2d,
    0x7527bac7ebe5f17b, 0x3d0739f78a5292ea, 0x6bfb5fb11f8d5d08, 0x56033046fc7b6bab, 0xf0cfbc209af4361d,
    0xa9e391615ee61b08,
};
constexpr int windowWords = 6;  // the words of twoOverPi one reduction reads

constexpr Fixed quarterPi = {{0xc90fdaa22168c234, 0xc4c6628b80dc1cd1, 0x29024e088a67cc74, 0x020bbea63b139b22}};

// x = (k + f) * pi/2 with |f| <= 1/2: k modulo 4, |f| and the sign of f.
struct Reduction {
    int quadrant;
    Fixed fraction;
    bool negative;
};

// For x > pi/4, finite.
Reduction reduce(double x)
{
    const u64 bits = bitsOf(x);
    const int e = int(bits >> 52) - 1075;  // x = m * 2^e, m an integer
    const u64 m = (bits & mantissaMask) | implicitBit;
    // The bits of 2/pi before word `first` weigh 2^-(e - 2) or more: times x they make
    // multiples of 4 only, which cannot change sin or cos.
    const int first = e > 2 ? (e - 2) / 64 : 0;
    u64 product[windowWords + 1];
    u64 carry = 0;
    for (int k = windowWords - 1; k >= 0; --k) {
        u64 high, low;
        multiply64(m, twoOverPi[first + k], high, low);
        low += carry;
        high += low < carry;
        product[k + 1] = low;
        carry = high;
    }
    product[0] = carry;

    // x * 2/pi = product * 2^(e - 64 (first + windowWords)): the binary point sits `point`
    // bits below the top of the product, with the two bits of k modulo 4 right above it.
    const int point = 64 - 64 * first + e;
    Reduction reduction;
    reduction.quadrant = int(bitsAt(product, windowWords + 1, point - 2) >> 62);
    for (int i = 0; i < fixedWords; ++i)
        reduction.fraction.word[i] = bitsAt(product, windowWords + 1, point + 64 * i);
    reduction.negative = reduction.fraction.word[0] >> 63 != 0;
    if (reduction.negative) {  // a fraction of a half or more: the next k, f below 0
        reduction.quadrant = (reduction.quadrant + 1) & 3;
        reduction.fraction = oneMinus(reduction.fraction);
    }
    return reduction;
}

constexpr DoubleDouble halfPi = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};

// |f| * pi/2 to about 2^-104, for the fast series.
DoubleDouble angle(const Reduction& reduction)
{
    return multiply(toDoubleDouble(reduction.fraction), halfPi);
}

// |f| * pi/2 in fixed point, as (|f| * pi/4) * 2: |f| <= 1/2 keeps the product below 1.
Fixed exactAngle(const Reduction& reduction)
{
    Fixed r = multiply(reduction.fraction, quarterPi);
    for (int i = 0; i < fixedWords; ++i)
        r.word[i] = r.word[i] << 1 | (i + 1 < fixedWords ? r.word[i + 1] >> 63 : 0);
    return r;
}

// The Taylor coefficients after the first term, highest order first. The terms of high order
// are small enough for plain doubles; the others need their second double.
// sin r = r (1 + z S(z)), z = r^2: S has (-1)^(i+1) / (2i+3)! for i = 0..12.
constexpr double sineTail[] = {-0x1.d1ab1c2dccea3p-94, 0x1.3f3ccdd165fa9p-84, -0x1.761b41316381ap-75,
                               0x1.71b8ef6dcf572p-66, -0x1.2f49b46814157p-57};
constexpr DoubleDouble sineHead[] = {
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},   {-0x1.ae7f3e733b81fp-41, -0x1.1d8656b0ee8cbp-97},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},    {-0x1.ae64567f544e4p-26, 0x1.c062e06d1f209p-80},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6cp-73},     {-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},     {-0x1.5555555555555p-3, -0x1.5555555555555p-57},
};
// cos r = 1 + z C(z): C has (-1)^(i+1) / (2i+2)! for i = 0..13.
constexpr double cosineTail[] = {0x1.0a18a2635085dp-98, -0x1.88e85fc6a4e5ap-89, 0x1.f2cf01972f578p-80,
                                 -0x1.0ce396db7f853p-70, 0x1.e542ba4020225p-62, -0x1.6827863b97d97p-53};
constexpr DoubleDouble cosineHead[] = {
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},   {-0x1.93974a8c07c9dp-37, -0x1.05d6f8a2efd1fp-92},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},   {-0x1.27e4fb7789f5cp-22, -0x1.cbbc05b4fa99ap-76},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},    {-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},     {-0x1p-1, 0.0},
};

template <int tailCount, int headCount>
DoubleDouble series(DoubleDouble z, const double (&tail)[tailCount], const DoubleDouble (&head)[headCount])
{
    double t = tail[0];
    for (int i = 1; i < tailCount; ++i)
        t = t * z.hi + tail[i];
    DoubleDouble s = {t, 0.0};
    for (int i = 0; i < headCount; ++i)
        s = add(multiply(s, z), head[i]);
    return s;
}

DoubleDouble sineSeries(DoubleDouble r)
{
    const DoubleDouble z = multiply(r, r);
    return add(r, multiply(r, multiply(z, series(z, sineTail, sineHead))));
}

DoubleDouble cosineSeries(DoubleDouble r)
{
    const DoubleDouble z = multiply(r, r);
    return add({1.0, 0.0}, multiply(z, series(z, cosineTail, cosineHead)));
}

// sin r (firstOrder 1) or 1 - cos r (firstOrder 2) in fixed point: the terms r^n / n! with
// alternating signs, until they vanish below the last bit.
Fixed fixedSeries(const Fixed& r, int firstOrder)
{
    const Fixed r2 = multiply(r, r);
    Fixed term = firstOrder == 1 ? r : divide(r2, 2);
    Fixed sum = term;
    bool subtract = true;
    for (u64 n = u64(firstOrder);; n += 2) {
        term = divide(multiply(term, r2), (n + 1) * (n + 2));
        if (isZero(term))
            return sum;
        if (subtract)
            subtractFrom(sum, term);
        else
            addTo(sum, term);
        subtract = !subtract;
    }
}

// The relative error of the double-double series, reduction included: measured below 2^-103
// over millions of arguments; this leaves a margin.
constexpr double fastErrorBound = 0x1p-96;

enum class Function { sine, cosine };

using QuickPhase = bool (*)(double x, bool cosine, double& result);

// quick null: the exact phase alone.
double evaluate(double x, Function function, QuickPhase quick)
{
    const u64 bits = bitsOf(x);
    if ((bits >> 52 & 0x7FF) == 0x7FF)
        return fromBits(0x7FF8000000000000);  // NaN in, NaN out; infinities too
    const double a = fromBits(bits & ~(u64(1) << 63));
    if (a < 0x1p-27)
        return function == Function::sine ? x : 1.0;

    double result = 0.0;
    if (quick && a < trig::quickLimit && quick(x, function == Function::cosine, result))
        return result;

    // Above pi/4 the angle r is |f| * pi/2; below, it is |x| itself.
    const bool reduced = a > 0x1.921fb54442d18p-1;  // pi/4 rounded down
    const Reduction reduction = reduced ? reduce(a) : Reduction{0, {}, false};

    // cos x = sin(x + pi/2); sin(k*pi/2 + r) is sin r, cos r, -sin r, -cos r for k = 0..3.
    const int k = (reduction.quadrant + (function == Function::cosine ? 1 : 0)) & 3;
    const bool useSine = (k & 1) == 0;
    bool negative = (k >= 2) != (useSine && reduction.negative);
    if (function == Function::sine && x < 0)
        negative = !negative;

    bool settled = false;
    if (quick) {
        const DoubleDouble r = reduced ? angle(reduction) : DoubleDouble{a, 0.0};
        const DoubleDouble v = useSine ? sineSeries(r) : cosineSeries(r);
        settled = settles(v, fastErrorBound);
        result = v.hi;
    }
    if (!settled) {
        const Fixed r = reduced ? exactAngle(reduction) : toFixed(a);
        result = useSine ? roundToDouble(fixedSeries(r, 1)) : roundToDouble(oneMinus(fixedSeries(r, 2)));
    }
    return negative ? -result : result;
}

template <QuickPhase quick>
double sineBy(double x)
{
    return evaluate(x, Function::sine, quick);
}

template <QuickPhase quick>
double cosineBy(double x)
{
    return evaluate(x, Function::cosine, quick);
}

template <QuickPhase quick>
void sineAndCosineBy(const double* x, int count, double* sines, double* cosines)
{
    for (int i = 0; i < count; ++i) {
        sines[i] = sineBy<quick>(x[i]);
        cosines[i] = cosineBy<quick>(x[i]);
    }
}

const TrigVariant variants[] = {
    {CpuLevel::plain, sineBy<trig::quickPhase>, cosineBy<trig::quickPhase>, sineAndCosineBy<trig::quickPhase>},
};

const TrigVariant& chosenVariant()
{
    static const TrigVariant& chosen = pickVariant(trigVariants());
    return chosen;
}

}  // namespace

double sine(double x)
{
    return chosenVariant().sine(x);
}

double cosine(double x)
{
    return chosenVariant().cosine(x);
}

void sineAndCosine(const double* x, int count, double* sines, double* cosines)
{
    chosenVariant().sineAndCosine(x, count, sines, cosines);
}

double sineExact(double x)
{
    return evaluate(x, Function::sine, nullptr);
}

double cosineExact(double x)
{
    return evaluate(x, Function::cosine, nullptr);
}

std::span<const TrigVariant> trigVariants()
{
    return variants;
}
