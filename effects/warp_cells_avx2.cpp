// The warp cells with AVX2: a cell row of eight pixels in two registers of four doubles, and
// whole frames walked down the columns of cells.
#include "effects/warp_walk.h"

#ifdef BRINKHOEF_AVX_VARIANTS
#include <immintrin.h>

namespace warp {

namespace {

// Byte-wise floor((a + b) / 2), with no carry between bytes.
BRINKHOEF_TARGET_AVX2 __m256i averageDown(__m256i a, __m256i b)
{
    const __m256i halfMask = _mm256_set1_epi8(0x7F);
    return _mm256_add_epi8(_mm256_and_si256(a, b),
                           _mm256_and_si256(_mm256_srli_epi32(_mm256_xor_si256(a, b), 1), halfMask));
}

// wl * left + wr * right for four pixels, rounded to the nearest integers (ties to even).
BRINKHOEF_TARGET_AVX2 __m128i lerpToInt(__m256d wl, __m256d left, __m256d wr, __m256d right)
{
    return _mm256_cvtpd_epi32(_mm256_add_pd(_mm256_mul_pd(wl, left), _mm256_mul_pd(wr, right)));
}

// How the change per row differs from one column of cells to the next, once for all cells.
void fillDownAcross(ColumnSums& g)
{
    for (int i = 0; i < cellCount; ++i) {
        for (int j = 0; j < cellCount; ++j) {
            g.uDownAcross[i][j] = g.uDown[i + 1][j] - g.uDown[i][j];
            g.vDownAcross[i][j] = g.vDown[i + 1][j] - g.vDown[i][j];
        }
    }
}

// Eight values all 0 or between 2^-8 and 2^15 in magnitude, as sumsExactly asks.
BRINKHOEF_TARGET_AVX2 bool allSumExactly(__m256 values)
{
    const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), values);
    const __m256 zero = _mm256_cmp_ps(magnitude, _mm256_setzero_ps(), _CMP_EQ_OQ);
    const __m256 inRange = _mm256_and_ps(_mm256_cmp_ps(magnitude, _mm256_set1_ps(0x1p-8f), _CMP_GE_OQ),
                                         _mm256_cmp_ps(magnitude, _mm256_set1_ps(0x1p15f), _CMP_LT_OQ));
    return _mm256_movemask_ps(_mm256_or_ps(zero, inRange)) == 0xFF;
}

// (next - this) / 8 for four grid points down a column, the point after the last one being
// the first of the next four.
BRINKHOEF_TARGET_AVX2 __m256d eighthsDown(__m256d points, __m256d nextPoints)
{
    const __m256d twoOn = _mm256_permute2f128_pd(points, nextPoints, 0x21);  // p2 p3 n0 n1
    const __m256d below = _mm256_shuffle_pd(points, twoOn, 0x5);              // p1 p2 p3 n0
    return _mm256_mul_pd(_mm256_sub_pd(below, points), _mm256_set1_pd(0.125));
}

// One column of cells, eight pixels wide, in four-wide halves: where its columns stand in
// texel space on the current row, and how far they move from one row to the next.
struct HalfWalk {
    __m256d u, v, du, dv;
};

// start + fx * step for fx = offset, offset + 1/8, ..., offset + 3/8; exact, as all these
// sums are under sumsExactly.
BRINKHOEF_TARGET_AVX2 __m256d alongFour(double start, double step, double offset)
{
    const __m256d fx = _mm256_add_pd(_mm256_setr_pd(0.0, 0.125, 0.25, 0.375), _mm256_set1_pd(offset));
    return _mm256_add_pd(_mm256_mul_pd(fx, _mm256_set1_pd(step)), _mm256_set1_pd(start));
}

// Eight pixels move a quarter toward their texels, the avg identity of blendSixteen.
BRINKHOEF_TARGET_AVX2 void blendEightAvx2(Pixel* at, __m256i indices)
{
    const __m256i texel = _mm256_i32gather_epi32(reinterpret_cast<const int*>(warpTexture), indices, 4);
    __m256i* words = reinterpret_cast<__m256i*>(at);
    const __m256i old = _mm256_loadu_si256(words);
    const __m256i ones = _mm256_set1_epi32(-1);
    const __m256i notOld = _mm256_xor_si256(old, ones);
    const __m256i notNew = _mm256_avg_epu8(_mm256_avg_epu8(_mm256_xor_si256(texel, ones), notOld), notOld);
    _mm256_storeu_si256(words, _mm256_or_si256(_mm256_andnot_si256(notNew, _mm256_set1_epi32(0x00FFFFFF)),
                                               _mm256_and_si256(old, _mm256_set1_epi32(int(0xFF000000u)))));
}

// The low 32 bits of each double of a and b, as a0 a1 b0 b1 | a2 a3 b2 b3.
BRINKHOEF_TARGET_AVX2 __m256i lowWords(__m256d a, __m256d b)
{
    return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castpd_ps(a), _mm256_castpd_ps(b), 0x88));
}

// (v & 255) << 8 | (u & 255) for eight pixels, from their coordinates in two halves. Adding
// 1.5 * 2^52 leaves a double's nearest integer (ties to even) in its low 32 bits.
BRINKHOEF_TARGET_AVX2 __m256i texelIndicesAvx2(const HalfWalk& low, const HalfWalk& high)
{
    const __m256d toInteger = _mm256_set1_pd(0x1.8p52);
    const __m256i u = lowWords(_mm256_add_pd(low.u, toInteger), _mm256_add_pd(high.u, toInteger));
    const __m256i v = lowWords(_mm256_add_pd(low.v, toInteger), _mm256_add_pd(high.v, toInteger));
    const __m256i indices = _mm256_or_si256(_mm256_and_si256(u, _mm256_set1_epi32(0xFF)),
                                            _mm256_and_si256(_mm256_slli_epi32(v, 8), _mm256_set1_epi32(0xFF00)));
    return _mm256_permute4x64_epi64(indices, 0xD8);  // back into pixel order
}

}  // namespace

// A row of the cell at a time: the same double-precision sums as the reference, four
// pixels per register; the texels are gathered, and (t + 3o) >> 2 is formed as two
// rounding-down averages, avg(avg(t, o), o), which is the same for every byte value.
BRINKHOEF_TARGET_AVX2 void drawCellAvx2(Pixel* pixels, int x, int y, const CellCorners& k)
{
    const __m256d leftWeightLo = _mm256_setr_pd(1.0, 0.875, 0.75, 0.625);
    const __m256d rightWeightLo = _mm256_setr_pd(0.0, 0.125, 0.25, 0.375);
    const __m256d leftWeightHi = _mm256_setr_pd(0.5, 0.375, 0.25, 0.125);
    const __m256d rightWeightHi = _mm256_setr_pd(0.5, 0.625, 0.75, 0.875);
    const __m256i lowByte = _mm256_set1_epi32(0xFF);
    const __m256i colourBytes = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i fourthByte = _mm256_set1_epi32(int(0xFF000000u));
    const int* texels = reinterpret_cast<const int*>(warpTexture);

    for (int r = 0; r < cellSize; ++r) {
        const double fy = r / 8.0;
        const double gy = 1.0 - fy;
        const __m256d uLeft = _mm256_set1_pd(gy * k.uTL + fy * k.uBL);
        const __m256d uRight = _mm256_set1_pd(gy * k.uTR + fy * k.uBR);
        const __m256d vLeft = _mm256_set1_pd(gy * k.vTL + fy * k.vBL);
        const __m256d vRight = _mm256_set1_pd(gy * k.vTR + fy * k.vBR);
        const __m256i u = _mm256_setr_m128i(lerpToInt(leftWeightLo, uLeft, rightWeightLo, uRight),
                                            lerpToInt(leftWeightHi, uLeft, rightWeightHi, uRight));
        const __m256i v = _mm256_setr_m128i(lerpToInt(leftWeightLo, vLeft, rightWeightLo, vRight),
                                            lerpToInt(leftWeightHi, vLeft, rightWeightHi, vRight));
        const __m256i index = _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(v, lowByte), 8),
                                              _mm256_and_si256(u, lowByte));
        const __m256i texel = _mm256_i32gather_epi32(texels, index, 4);

        __m256i* at = reinterpret_cast<__m256i*>(pixels + (y + r) * windowSize + x);
        const __m256i old = _mm256_loadu_si256(at);
        const __m256i blended = averageDown(averageDown(texel, old), old);
        _mm256_storeu_si256(at, _mm256_or_si256(_mm256_and_si256(blended, colourBytes),
                                                _mm256_and_si256(old, fourthByte)));
    }
}

BRINKHOEF_TARGET_AVX2 void readColumnSums(ColumnSums& g)
{
    constexpr int blocks = cellCount / 4 + 1;  // the last holds point 32 alone
    const __m256i apart = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i lastPoint = _mm256_setr_epi32(-1, -1, 0, 0, 0, 0, 0, 0);
    for (int i = 0; i < warpGridSize; ++i) {
        const float* column = &warpGrid[i][0].u;
        __m256d u[blocks], v[blocks];
        bool exact = true;
        for (int b = 0; b < blocks; ++b) {
            const __m256 points = b + 1 < blocks ? _mm256_loadu_ps(column + 8 * b)
                                                 : _mm256_maskload_ps(column + 8 * b, lastPoint);
            exact &= allSumExactly(points);
            const __m256 split = _mm256_permutevar8x32_ps(points, apart);  // u0 u1 u2 u3 v0 v1 v2 v3
            u[b] = _mm256_cvtps_pd(_mm256_castps256_ps128(split));
            v[b] = _mm256_cvtps_pd(_mm256_extractf128_ps(split, 1));
        }
        g.exact[i] = exact;
        g.uTop[i] = _mm256_cvtsd_f64(u[0]);
        g.vTop[i] = _mm256_cvtsd_f64(v[0]);
        for (int b = 0; b + 1 < blocks; ++b) {
            _mm256_store_pd(&g.uDown[i][4 * b], eighthsDown(u[b], u[b + 1]));
            _mm256_store_pd(&g.vDown[i][4 * b], eighthsDown(v[b], v[b + 1]));
        }
    }
    fillDownAcross(g);
}

// Whole frames a column of cells at a time, walked from top to bottom as drawCellsAvx512
// does; a column holding a value that would not sum exactly is drawn cell by cell instead.
BRINKHOEF_TARGET_AVX2 void drawCellsAvx2(Pixel* pixels)
{
    ColumnSums g;
    readColumnSums(g);
    for (int i = 0; i < cellCount; ++i) {
        if (!g.exact[i] || !g.exact[i + 1]) {
            for (int j = 0; j < cellCount; ++j)
                drawCellAvx2(pixels, cellSize * i, cellSize * j, cellCorners(i, j));
            continue;
        }
        const double uAcross = g.uTop[i + 1] - g.uTop[i], vAcross = g.vTop[i + 1] - g.vTop[i];
        HalfWalk low = {alongFour(g.uTop[i], uAcross, 0.0), alongFour(g.vTop[i], vAcross, 0.0), {}, {}};
        HalfWalk high = {alongFour(g.uTop[i], uAcross, 0.5), alongFour(g.vTop[i], vAcross, 0.5), {}, {}};
        Pixel* row = pixels + cellSize * i;
        for (int j = 0; j < cellCount; ++j) {
            low.du = alongFour(g.uDown[i][j], g.uDownAcross[i][j], 0.0);
            low.dv = alongFour(g.vDown[i][j], g.vDownAcross[i][j], 0.0);
            high.du = alongFour(g.uDown[i][j], g.uDownAcross[i][j], 0.5);
            high.dv = alongFour(g.vDown[i][j], g.vDownAcross[i][j], 0.5);
            for (int r = 0; r < cellSize; ++r, row += windowSize) {
                blendEightAvx2(row, texelIndicesAvx2(low, high));
                for (HalfWalk* half : {&low, &high}) {
                    half->u = _mm256_add_pd(half->u, half->du);
                    half->v = _mm256_add_pd(half->v, half->dv);
                }
            }
        }
    }
}

}  // namespace warp

#endif
