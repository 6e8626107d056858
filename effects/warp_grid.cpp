// The warp grid: where each of the 33x33 grid points samples the texture this frame.
#include <cmath>

#include "base/cpu.h"
#include "base/trig.h"
#include "effects/warp_grid.h"

#ifdef BRINKHOEF_AVX_VARIANTS
#include <immintrin.h>
#endif

WarpPoint warpGrid[warpGridSize][warpGridSize];

namespace {

// The wobble's phase step from one grid line to the next, fixed to the bit.
constexpr double wobbleStep = 0x1.84659p-3f;  // 0.18964684, the float 0x3E4232C8
constexpr double gridStep = 7.96875;                               // 255 / 32
constexpr double gridStart = -127.0;
constexpr double wobbleAmplitude = 15.0;
constexpr double driftAmplitude = 64.0;

// Room for whole vectors of eight past the 33 grid lines.
constexpr int paddedLines = 40;

// What all grid points of one frame share.
struct GridFrame {
    double zoom, cosAngle, sinAngle, driftX, driftY;
    // x is shifted by a sine of the grid row, y by a cosine of the grid column.
    double rowWobble[paddedLines], columnWobble[paddedLines];
};

GridFrame gridFrame(float t)
{
    const double time = t;
    GridFrame f;
    f.zoom = 0.9f + 0.45f * sine(double(3.13f) * time);
    f.cosAngle = cosine(2.0 * time);
    f.sinAngle = sine(2.0 * time);
    f.driftX = driftAmplitude * sine(double(-1.03f) * time);
    f.driftY = driftAmplitude * cosine(double(0.91f) * time);
    const double phase = 4.0 * time;
    // Our own sine and cosine (base/trig.h): the C library's differ in the last bit from one
    // processor and one platform to the next. Rows and columns take the same angles.
    double angles[warpGridSize], sines[warpGridSize], cosines[warpGridSize];
    for (int k = 0; k < warpGridSize; ++k)
        angles[k] = phase + wobbleStep * k;
    sineAndCosine(angles, warpGridSize, sines, cosines);
    for (int k = 0; k < paddedLines; ++k) {
        f.rowWobble[k] = k < warpGridSize ? wobbleAmplitude * sines[k] : 0.0;
        f.columnWobble[k] = k < warpGridSize ? wobbleAmplitude * cosines[k] : 0.0;
    }
    return f;
}

void fillGridPlain(const GridFrame& f)
{
    for (int i = 0; i < warpGridSize; ++i) {
        for (int j = 0; j < warpGridSize; ++j) {
            const float p = float(gridStart + gridStep * i + f.rowWobble[j]);
            const float q = float(gridStart + gridStep * j + f.columnWobble[i]);
            WarpPoint& point = warpGrid[i][j];
            point.u = float(f.zoom * (double(p) * f.cosAngle - double(q) * f.sinAngle + f.driftX) + 128.0);
            point.v = float(f.zoom * (double(p) * f.sinAngle + double(q) * f.cosAngle + f.driftY) + 128.0);
        }
    }
}

#ifdef BRINKHOEF_AVX_VARIANTS
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's own headers start conversions from an undefined vector and then warn about it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// The same operations in the same order as fillGridPlain, eight grid rows of one grid column
// at a time, so every value rounds as it does there.
BRINKHOEF_TARGET_AVX512 void fillGridAvx512(const GridFrame& f)
{
    const __m512d zoom = _mm512_set1_pd(f.zoom), cosAngle = _mm512_set1_pd(f.cosAngle),
                  sinAngle = _mm512_set1_pd(f.sinAngle), driftX = _mm512_set1_pd(f.driftX),
                  driftY = _mm512_set1_pd(f.driftY), centre = _mm512_set1_pd(128.0);
    const __m512d lineSteps = _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7);
    // u of point k in the low floats, v in the high ones, into (u, v) pairs.
    const __m512i pairs = _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    for (int i = 0; i < warpGridSize; ++i) {
        const __m512d x = _mm512_set1_pd(gridStart + gridStep * i);
        const __m512d columnWobble = _mm512_set1_pd(f.columnWobble[i]);
        for (int j = 0; j < warpGridSize; j += 8) {
            const __m512d y = _mm512_add_pd(_mm512_set1_pd(gridStart),
                                            _mm512_mul_pd(_mm512_set1_pd(gridStep),
                                                          _mm512_add_pd(_mm512_set1_pd(j), lineSteps)));
            const __m512d p = _mm512_cvtps_pd(_mm512_cvtpd_ps(_mm512_add_pd(x, _mm512_loadu_pd(&f.rowWobble[j]))));
            const __m512d q = _mm512_cvtps_pd(_mm512_cvtpd_ps(_mm512_add_pd(y, columnWobble)));
            const __m512d uSum =
                _mm512_add_pd(_mm512_sub_pd(_mm512_mul_pd(p, cosAngle), _mm512_mul_pd(q, sinAngle)), driftX);
            const __m512d vSum =
                _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(p, sinAngle), _mm512_mul_pd(q, cosAngle)), driftY);
            const __m256 u = _mm512_cvtpd_ps(_mm512_add_pd(_mm512_mul_pd(zoom, uSum), centre));
            const __m256 v = _mm512_cvtpd_ps(_mm512_add_pd(_mm512_mul_pd(zoom, vSum), centre));
            const __m512 both = _mm512_permutex2var_ps(_mm512_zextps256_ps512(u), pairs, _mm512_zextps256_ps512(v));
            // The last block holds the one grid row 32; the rest of it is padding.
            const __mmask16 keep = j + 8 <= warpGridSize ? 0xFFFF : __mmask16((1u << (2 * (warpGridSize - j))) - 1);
            _mm512_mask_storeu_ps(&warpGrid[i][j], keep, both);
        }
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

template <void (*fill)(const GridFrame&)>
void computeWith(float t)
{
    fill(gridFrame(t));
}

const WarpGridVariant variants[] = {
    {CpuLevel::plain, computeWith<fillGridPlain>},
#ifdef BRINKHOEF_AVX_VARIANTS
    {CpuLevel::avx512, computeWith<fillGridAvx512>},
#endif
};

}  // namespace

void computeWarpGrid(float t)
{
    static const WarpGridVariant& chosen = pickVariant(warpGridVariants());
    chosen.compute(t);
}

std::span<const WarpGridVariant> warpGridVariants()
{
    return variants;
}
