#include "effects/warp_scene.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "assets/tga.h"
#include "base/cpu.h"
#include "base/rounding.h"

#ifdef BRINKHOEF_AVX_VARIANTS
#include <immintrin.h>
#endif

Pixel* warpTexture;

namespace {

constexpr int windowSize = 256;
constexpr int textureSize = 256;
constexpr int cellSize = 8;
constexpr int cellCount = 32;

// One colour byte of the feedback blend: a quarter texel, three quarters old picture.
Pixel blendByte(Pixel texel, Pixel old, int shift)
{
    const Pixel t = (texel >> shift) & 0xFF;
    const Pixel o = (old >> shift) & 0xFF;
    return ((t + 3 * o) >> 2) << shift;
}

// The corners of cell (i, j): grid points (i, j), (i+1, j), (i, j+1), (i+1, j+1).
CellCorners cellCorners(int i, int j)
{
    return {warpGrid[i][j].u,     warpGrid[i][j].v,     warpGrid[i + 1][j].u,     warpGrid[i + 1][j].v,
            warpGrid[i][j + 1].u, warpGrid[i][j + 1].v, warpGrid[i + 1][j + 1].u, warpGrid[i + 1][j + 1].v};
}

template <void (*drawCell)(Pixel*, int, int, const CellCorners&)>
void drawCellsOneByOne(Pixel* pixels)
{
    for (int j = 0; j < cellCount; ++j)
        for (int i = 0; i < cellCount; ++i)
            drawCell(pixels, cellSize * i, cellSize * j, cellCorners(i, j));
}

#ifdef BRINKHOEF_AVX_VARIANTS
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

// A row of the cell at a time: the same double-precision sums as the reference, four
// pixels per register; the texels are gathered, and (t + 3o) >> 2 is formed as two
// rounding-down averages, avg(avg(t, o), o), which is the same for every byte value.
BRINKHOEF_TARGET_AVX2 void drawWarpCellAvx2(Pixel* pixels, int x, int y, const CellCorners& k)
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

// Corner values that are all 0 or between 2^-8 and 2^15 in magnitude are multiples of
// 2^-31; every bilinear sum of them with weights in eighths is then a multiple of 2^-37
// below 2^16, exact in double whatever order it is formed in. So a cell can step from row
// to row by adding the exact change per row, instead of forming the whole weighted sum
// for every pixel, and still get the very doubles, and texels, of the reference; and a walk
// down a whole column of cells, which goes on adding across cell boundaries, stays on them.
bool sumsExactly(float value)
{
    const float magnitude = std::fabs(value);
    return magnitude == 0.0f || (magnitude >= 0x1p-8f && magnitude < 0x1p15f);
}

bool cornersSumExactly(const CellCorners& k)
{
    const float values[] = {k.uTL, k.vTL, k.uTR, k.vTR, k.uBL, k.vBL, k.uBR, k.vBR};
    for (float value : values)
        if (!sumsExactly(value))
            return false;
    return true;
}

// What a walk down the columns of cells needs of the grid: the top point of each grid
// column, the change per pixel row down each of its cells (a cell's difference divided by
// 8), and whether every value of the column sums exactly.
struct ColumnSums {
    alignas(64) double uDown[warpGridSize][cellCount], vDown[warpGridSize][cellCount];
    alignas(64) double uDownAcross[cellCount][cellCount], vDownAcross[cellCount][cellCount];  // next minus this
    double uTop[warpGridSize], vTop[warpGridSize];
    bool exact[warpGridSize];
};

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

// The grid's columns as they lie in memory, four (u, v) points a load. The AVX-512 walk reads
// them this way too: every processor with it has AVX2, and wider loads gain nothing measurable.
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

// Whole frames a column of cells at a time, walked from top to bottom as drawWarpCellsAvx512
// does; a column holding a value that would not sum exactly is drawn cell by cell instead.
BRINKHOEF_TARGET_AVX2 void drawWarpCellsAvx2(Pixel* pixels)
{
    ColumnSums g;
    readColumnSums(g);
    for (int i = 0; i < cellCount; ++i) {
        if (!g.exact[i] || !g.exact[i + 1]) {
            for (int j = 0; j < cellCount; ++j)
                drawWarpCellAvx2(pixels, cellSize * i, cellSize * j, cellCorners(i, j));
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

#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's own headers start casts and conversions from an undefined vector and then warn
// about it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Where a cell's eight columns stand in texel space on its current row, and how far they
// move from one row to the next.
struct CellWalk {
    __m512d u, v, du, dv;
};

// left + fx * (right - left) for the eight columns of a cell, fx = 0, 1/8, ..., 7/8.
BRINKHOEF_TARGET_AVX512 __m512d across(double left, double right)
{
    const __m512d fx = _mm512_setr_pd(0.0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875);
    return _mm512_fmadd_pd(fx, _mm512_set1_pd(right - left), _mm512_set1_pd(left));
}

// Exact under cornersSumExactly, so the fused multiply-adds round nothing away.
BRINKHOEF_TARGET_AVX512 void startCell(const CellCorners& k, CellWalk& w)
{
    const __m512d eighth = _mm512_set1_pd(0.125);
    w.u = across(k.uTL, k.uTR);
    w.v = across(k.vTL, k.vTR);
    w.du = _mm512_mul_pd(across(double(k.uBL) - k.uTL, double(k.uBR) - k.uTR), eighth);
    w.dv = _mm512_mul_pd(across(double(k.vBL) - k.vTL, double(k.vBR) - k.vTR), eighth);
}

// The texel indices (v & 255) << 8 | (u & 255) of eight pixels. Adding 1.5 * 2^52 leaves a
// double's nearest integer (ties to even) in its low bits, in two's complement; v's low byte
// is shifted in beside u's within each 64-bit lane, and the lanes are narrowed to 32 bits.
BRINKHOEF_TARGET_AVX512 __m256i texelIndices(__m512d u, __m512d v)
{
    const __m512d toInteger = _mm512_set1_pd(0x1.8p52);
    const __m512i uBits = _mm512_castpd_si512(_mm512_add_pd(u, toInteger));
    const __m512i vBits = _mm512_slli_epi64(_mm512_castpd_si512(_mm512_add_pd(v, toInteger)), 8);
    const __m512i both = _mm512_ternarylogic_epi64(uBits, vBits, _mm512_set1_epi64(0xFF), 0xE4);  // c ? a : b
    return _mm512_cvtepi64_epi32(_mm512_and_si512(both, _mm512_set1_epi64(0xFFFF)));
}

// Sixteen pixels, two cells side by side, move a quarter toward their texels. With avg
// rounding up as the instruction does, floor((a + b) / 2) = ~avg(~a, ~b), so
// (t + 3o) >> 2 = floor((floor((t + o) / 2) + o) / 2) = ~avg(avg(~t, ~o), ~o).
BRINKHOEF_TARGET_AVX512 void blendSixteen(Pixel* at, __m256i leftIndices, __m256i rightIndices)
{
    // One gather of sixteen beats two of eight here, with the halves put together first.
    const __m512i indices = _mm512_inserti64x4(_mm512_castsi256_si512(leftIndices), rightIndices, 1);
    const __m512i texel = _mm512_i32gather_epi32(indices, warpTexture, 4);
    const __m512i old = _mm512_loadu_si512(at);
    const __m512i ones = _mm512_set1_epi32(-1);
    const __m512i notOld = _mm512_xor_si512(old, ones);
    const __m512i notNew = _mm512_avg_epu8(_mm512_avg_epu8(_mm512_xor_si512(texel, ones), notOld), notOld);
    const __m512i fourthByte = _mm512_set1_epi32(int(0xFF000000u));
    _mm512_storeu_si512(at, _mm512_ternarylogic_epi32(notNew, old, fourthByte, 0x8D));  // c ? b : ~a
}

// The same for eight pixels, one cell row.
BRINKHOEF_TARGET_AVX512 void blendEight(Pixel* at, __m256i indices)
{
    const __m256i texel = _mm256_mmask_i32gather_epi32(_mm256_setzero_si256(), 0xFF, indices, warpTexture, 4);
    __m256i* words = reinterpret_cast<__m256i*>(at);
    const __m256i old = _mm256_loadu_si256(words);
    const __m256i ones = _mm256_set1_epi32(-1);
    const __m256i notOld = _mm256_xor_si256(old, ones);
    const __m256i notNew = _mm256_avg_epu8(_mm256_avg_epu8(_mm256_xor_si256(texel, ones), notOld), notOld);
    const __m256i fourthByte = _mm256_set1_epi32(int(0xFF000000u));
    _mm256_storeu_si256(words, _mm256_ternarylogic_epi32(notNew, old, fourthByte, 0x8D));  // c ? b : ~a
}

BRINKHOEF_TARGET_AVX512 void drawWarpCellAvx512(Pixel* pixels, int x, int y, const CellCorners& k)
{
    if (!cornersSumExactly(k)) {
        drawWarpCellReference(pixels, x, y, k);
        return;
    }
    CellWalk w;
    startCell(k, w);
    Pixel* row = pixels + y * windowSize + x;
    for (int r = 0; r < cellSize; ++r, row += windowSize) {
        blendEight(row, texelIndices(w.u, w.v));
        w.u = _mm512_add_pd(w.u, w.du);
        w.v = _mm512_add_pd(w.v, w.dv);
    }
}

// Down the column of cells i: its top row, then the change per pixel row of each cell in turn.
// After a cell's eight rows the walk stands exactly on the next cell's top row.
BRINKHOEF_TARGET_AVX512 void startColumn(const ColumnSums& g, int i, CellWalk& w)
{
    w.u = across(g.uTop[i], g.uTop[i + 1]);
    w.v = across(g.vTop[i], g.vTop[i + 1]);
}

BRINKHOEF_TARGET_AVX512 void enterCell(const ColumnSums& g, int i, int j, CellWalk& w)
{
    const __m512d fx = _mm512_setr_pd(0.0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875);
    w.du = _mm512_fmadd_pd(fx, _mm512_set1_pd(g.uDownAcross[i][j]), _mm512_set1_pd(g.uDown[i][j]));
    w.dv = _mm512_fmadd_pd(fx, _mm512_set1_pd(g.vDownAcross[i][j]), _mm512_set1_pd(g.vDown[i][j]));
}

// Whole frames, two columns of cells side by side at a time, walked from top to bottom: only
// the change per row is set up anew for each cell. A column holding a value that would not
// sum exactly (one within 2^-8 of 0, which hardly ever comes) is drawn cell by cell instead.
BRINKHOEF_TARGET_AVX512 void drawWarpCellsAvx512(Pixel* pixels)
{
    ColumnSums g;
    readColumnSums(g);
    for (int i = 0; i < cellCount; i += 2) {
        if (!g.exact[i] || !g.exact[i + 1] || !g.exact[i + 2]) {
            for (int j = 0; j < cellCount; ++j) {
                drawWarpCellAvx512(pixels, cellSize * i, cellSize * j, cellCorners(i, j));
                drawWarpCellAvx512(pixels, cellSize * (i + 1), cellSize * j, cellCorners(i + 1, j));
            }
            continue;
        }
        CellWalk left, right;
        startColumn(g, i, left);
        startColumn(g, i + 1, right);
        Pixel* row = pixels + cellSize * i;
        for (int j = 0; j < cellCount; ++j) {
            enterCell(g, i, j, left);
            enterCell(g, i + 1, j, right);
            for (int r = 0; r < cellSize; ++r, row += windowSize) {
                blendSixteen(row, texelIndices(left.u, left.v), texelIndices(right.u, right.v));
                left.u = _mm512_add_pd(left.u, left.du);
                left.v = _mm512_add_pd(left.v, left.dv);
                right.u = _mm512_add_pd(right.u, right.du);
                right.v = _mm512_add_pd(right.v, right.dv);
            }
        }
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

const WarpDrawVariant variants[] = {
    {CpuLevel::plain, drawWarpCellReference, drawCellsOneByOne<drawWarpCellReference>},
#ifdef BRINKHOEF_AVX_VARIANTS
    {CpuLevel::avx2, drawWarpCellAvx2, drawWarpCellsAvx2},
    {CpuLevel::avx512, drawWarpCellAvx512, drawWarpCellsAvx512},
#endif
};

const WarpDrawVariant& chosenVariant()
{
    static const WarpDrawVariant& chosen = pickVariant(warpDrawVariants());
    return chosen;
}

}  // namespace

void drawWarpCellReference(Pixel* pixels, int x, int y, const CellCorners& k)
{
    for (int r = 0; r < cellSize; ++r) {
        const double fy = r / 8.0;
        for (int c = 0; c < cellSize; ++c) {
            const double fx = c / 8.0;
            const double u = (1 - fx) * ((1 - fy) * k.uTL + fy * k.uBL) + fx * ((1 - fy) * k.uTR + fy * k.uBR);
            const double v = (1 - fx) * ((1 - fy) * k.vTL + fy * k.vBL) + fx * ((1 - fy) * k.vTR + fy * k.vBR);
            // Two's complement low bits: -1 wraps to 255, 256 to 0.
            const Pixel texel = warpTexture[(roundToInt(v) & 0xFF) * textureSize + (roundToInt(u) & 0xFF)];
            Pixel& out = pixels[(y + r) * windowSize + x + c];
            out = (out & 0xFF000000u) | blendByte(texel, out, 16) | blendByte(texel, out, 8) |
                  blendByte(texel, out, 0);
        }
    }
}

void drawWarpCell(Pixel* pixels, int x, int y, const CellCorners& corners)
{
    chosenVariant().drawCell(pixels, x, y, corners);
}

void drawWarpCells(Pixel* pixels)
{
    chosenVariant().drawCells(pixels);
}

std::span<const WarpDrawVariant> warpDrawVariants()
{
    return variants;
}

void WarpScene::init()
{
    int width = 0, height = 0;
    warpTexture = loadTga("./data/texture.tga", &width, &height);
    if (warpTexture && (width != textureSize || height != textureSize)) {
        // Every render samples all 256x256 texels: another size would be read out of bounds.
        delete[] warpTexture;
        warpTexture = nullptr;
    }
}

void WarpScene::update(float timeSeconds)
{
    computeWarpGrid(timeSeconds * 0.25f);
}

void WarpScene::render(Pixel* effectWindow)
{
    if (warpTexture)
        drawWarpCells(effectWindow);
}
