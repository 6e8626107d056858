// The quick phase of sine and cosine eight arguments at a time, for processors with AVX-512:
// each lane does the operations of quickPhase<true> in the same order, so a lane that
// settles gives the same bits; an argument outside the quick phase's range, or that it cannot
// settle, goes to sine and cosine one at a time.
#include "base/trig.h"
#include "base/trig_phases.h"

#ifdef BRINKHOEF_AVX_VARIANTS
#include <immintrin.h>

namespace trig {
namespace {

// Each helper is forced inline and compiled for AVX-512, so it is only usable from code built for
// that target, as sineAndCosineAvx512 is.
#define BRINKHOEF_LANES [[gnu::always_inline]] BRINKHOEF_TARGET_AVX512 inline

// Eight double-doubles side by side: lane j holds hi[j] + lo[j], as DoubleDouble does for one
// value.
struct Lanes {
    __m512d hi, lo;
};

BRINKHOEF_LANES __m512d all(double d)
{
    return _mm512_set1_pd(d);
}

BRINKHOEF_LANES Lanes all(DoubleDouble d)
{
    return {_mm512_set1_pd(d.hi), _mm512_set1_pd(d.lo)};
}

// Lane-wise twoSum with the scalar steps in the same order, so each lane gets the scalar's bits;
// no condition on the sizes of a and b.
BRINKHOEF_LANES Lanes twoSum(__m512d a, __m512d b)
{
    const __m512d s = _mm512_add_pd(a, b);
    const __m512d bPart = _mm512_sub_pd(s, a);
    const __m512d aPart = _mm512_sub_pd(s, bPart);
    return {s, _mm512_add_pd(_mm512_sub_pd(a, aPart), _mm512_sub_pd(b, bPart))};
}

// Exact only in lanes where |a| >= |b|, as for the scalar fastTwoSum.
BRINKHOEF_LANES Lanes fastTwoSum(__m512d a, __m512d b)
{
    const __m512d s = _mm512_add_pd(a, b);
    return {s, _mm512_sub_pd(b, _mm512_sub_pd(s, a))};
}

// The fused subtract yields the same exact error term that twoProduct gets by halves, so each lane
// matches the scalar multiply bit for bit.
BRINKHOEF_LANES Lanes multiply(Lanes a, Lanes b)
{
    const __m512d p = _mm512_mul_pd(a.hi, b.hi);
    const __m512d e = _mm512_fmsub_pd(a.hi, b.hi, p);  // exactly a.hi * b.hi - p
    const __m512d cross = _mm512_add_pd(_mm512_mul_pd(a.hi, b.lo), _mm512_mul_pd(a.lo, b.hi));
    return fastTwoSum(p, _mm512_add_pd(e, cross));
}

BRINKHOEF_LANES Lanes add(Lanes a, Lanes b)
{
    const Lanes s = twoSum(a.hi, b.hi);
    return fastTwoSum(s.hi, _mm512_add_pd(s.lo, _mm512_add_pd(a.lo, b.lo)));
}

// Horner's rule from the innermost coefficient out: for n = 2 it gives w * (c[0] + w * c[1]).
template <int n>
BRINKHOEF_LANES __m512d tail(__m512d w, const double (&c)[n])
{
    __m512d t = _mm512_mul_pd(w, all(c[n - 1]));
    for (int i = n - 2; i >= 0; --i)
        t = _mm512_mul_pd(w, _mm512_add_pd(all(c[i]), t));
    return t;
}

// Takes z from the caller so the sine and cosine series share one r * r.
BRINKHOEF_LANES Lanes sineSeries(Lanes r, Lanes z)
{
    const Lanes fifth = add(all(quickFifth), {tail(z.hi, quickSineTail), all(0.0)});
    const Lanes c = add(all(quickMinusThird), multiply(z, fifth));
    return add(r, multiply(multiply(r, z), c));
}

BRINKHOEF_LANES Lanes cosineSeries(Lanes z)
{
    const Lanes sixth = add(all(quickMinusSixth), {tail(z.hi, quickCosineTail), all(0.0)});
    const Lanes c = add(all(quickFourth), multiply(z, sixth));
    // 1 - z/2; multiplying both halves by -0.5, a power of two, adds no rounding.
    const Lanes head = add(all(DoubleDouble{1.0, 0.0}), {_mm512_mul_pd(all(-0.5), z.hi), _mm512_mul_pd(all(-0.5), z.lo)});
    return add(head, multiply(multiply(z, z), c));
}

// Bit j is set when lane j's hi is the correctly rounded value, by the test of settles; a NaN lane
// compares unequal and stays clear.
BRINKHOEF_LANES __mmask8 settle(Lanes v)
{
    const __m512d error = _mm512_mul_pd(_mm512_abs_pd(v.hi), all(quickErrorBound));
    const __m512d up = _mm512_add_pd(v.hi, _mm512_add_pd(v.lo, error));
    const __m512d down = _mm512_add_pd(v.hi, _mm512_sub_pd(v.lo, error));
    return _mm512_cmp_pd_mask(up, v.hi, _CMP_EQ_OQ) & _mm512_cmp_pd_mask(down, v.hi, _CMP_EQ_OQ);
}

}  // namespace

BRINKHOEF_TARGET_AVX512 void sineAndCosineAvx512(const double* x, int count, double* sines, double* cosines)
{
    for (int i = 0; i < count; i += 8) {
        // With 3 arguments left the mask is 0b111, so the masked load and stores touch only
        // x[i..i+2] and the unused lanes read as zero.
        const __mmask8 live = count - i >= 8 ? 0xFF : __mmask8((1u << (count - i)) - 1);
        const __m512d xs = _mm512_maskz_loadu_pd(live, x + i);
        const __m512d a = _mm512_abs_pd(xs);
        // NaN fails both comparisons, and so takes the one-at-a-time path.
        const __mmask8 inRange =
            _mm512_cmp_pd_mask(a, all(0x1p-27), _CMP_GE_OQ) & _mm512_cmp_pd_mask(a, all(quickLimit), _CMP_LT_OQ);
        // Lanes at or below pi/4 skip reduction and use r = a with quadrant 0.
        const __mmask8 reduced = _mm512_cmp_pd_mask(a, all(0x1.921fb54442d18p-1), _CMP_GT_OQ);  // pi/4 rounded down

        // quickReduce, lane by lane.
        const __m512i k = _mm512_cvttpd_epi64(_mm512_add_pd(_mm512_mul_pd(a, all(twoOverPiRounded)), all(0.5)));
        // k is computed in every lane and discarded by the blends below where no reduction is
        // needed; adding 0.5 before truncating rounds a positive product to nearest.
        const __m512d kd = _mm512_cvtepi64_pd(k);
        const __m512d y1 = _mm512_sub_pd(a, _mm512_mul_pd(kd, all(halfPi1)));
        const Lanes y2 = twoSum(y1, _mm512_sub_pd(all(0.0), _mm512_mul_pd(kd, all(halfPi2))));
        const Lanes y3 = twoSum(y2.hi, _mm512_sub_pd(all(0.0), _mm512_mul_pd(kd, all(halfPi3))));
        const Lanes reducedR = fastTwoSum(y3.hi, _mm512_add_pd(y3.lo, y2.lo));
        const __mmask8 largeEnough = _mm512_cmp_pd_mask(_mm512_abs_pd(reducedR.hi), all(quickSmallest), _CMP_GE_OQ);
        const Lanes r = {_mm512_mask_blend_pd(reduced, a, reducedR.hi), _mm512_mask_blend_pd(reduced, all(0.0), reducedR.lo)};
        const __m512i quadrant = _mm512_maskz_and_epi64(reduced, k, _mm512_set1_epi64(3));

        // Every lane evaluates both series of r, so one pass serves sine and cosine.
        const Lanes z = multiply(r, r);
        const Lanes s = sineSeries(r, z);
        const Lanes c = cosineSeries(z);
        // sin(k*pi/2 + r) is sin r, cos r, -sin r, -cos r for k = 0..3, and cos x = sin(x + pi/2).
        const __mmask8 odd = _mm512_test_epi64_mask(quadrant, _mm512_set1_epi64(1));
        const __mmask8 high = _mm512_test_epi64_mask(quadrant, _mm512_set1_epi64(2));
        const Lanes sinX = {_mm512_mask_blend_pd(odd, s.hi, c.hi), _mm512_mask_blend_pd(odd, s.lo, c.lo)};
        const Lanes cosX = {_mm512_mask_blend_pd(odd, c.hi, s.hi), _mm512_mask_blend_pd(odd, c.lo, s.lo)};
        // sin is odd, so a negative x flips the sign again: x = -2 gives quadrant 1, cos r, and a
        // negative result.
        const __mmask8 sinNegative = high ^ _mm512_cmp_pd_mask(xs, all(0.0), _CMP_LT_OQ);
        // cos is even, so the sign of x plays no part.
        const __mmask8 cosNegative = odd ^ high;  // k + 1 is 2 or 3

        const __mmask8 quick = live & inRange & (largeEnough | __mmask8(~reduced));
        // Sine and cosine settle separately: one may be stored here while the other takes the
        // fallback.
        const __mmask8 sinDone = quick & settle(sinX), cosDone = quick & settle(cosX);
        // The masked subtract gives 0 - hi in negative lanes, and only settled lanes are written.
        _mm512_mask_storeu_pd(sines + i, sinDone, _mm512_mask_sub_pd(sinX.hi, sinNegative, all(0.0), sinX.hi));
        _mm512_mask_storeu_pd(cosines + i, cosDone, _mm512_mask_sub_pd(cosX.hi, cosNegative, all(0.0), cosX.hi));
        // Each lane that did not settle is computed by sine or cosine, which give the same bits,
        // so the result does not depend on the path.
        for (int lane = 0; lane < 8 && i + lane < count; ++lane) {
            if (!(sinDone >> lane & 1))
                sines[i + lane] = sine(x[i + lane]);
            if (!(cosDone >> lane & 1))
                cosines[i + lane] = cosine(x[i + lane]);
        }
    }
}

}  // namespace trig
#endif
