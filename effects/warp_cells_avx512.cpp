// The warp cells with AVX-512: a cell row of eight pixels in one register of doubles, and
// whole frames walked down two columns of cells at a time.
#include "effects/warp_walk.h"

#ifdef BRINKHOEF_AVX_VARIANTS
#include <immintrin.h>

namespace warp {

#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's own headers start casts and conversions from an undefined vector and then warn
// about it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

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

}  // namespace

BRINKHOEF_TARGET_AVX512 void drawCellAvx512(Pixel* pixels, int x, int y, const CellCorners& k)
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

namespace {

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

}  // namespace

// Whole frames, two columns of cells side by side at a time, walked from top to bottom: only
// the change per row is set up anew for each cell. A column holding a value that would not
// sum exactly (one within 2^-8 of 0, which hardly ever comes) is drawn cell by cell instead.
BRINKHOEF_TARGET_AVX512 void drawCellsAvx512(Pixel* pixels)
{
    ColumnSums g;
    readColumnSums(g);
    for (int i = 0; i < cellCount; i += 2) {
        if (!g.exact[i] || !g.exact[i + 1] || !g.exact[i + 2]) {
            for (int j = 0; j < cellCount; ++j) {
                drawCellAvx512(pixels, cellSize * i, cellSize * j, cellCorners(i, j));
                drawCellAvx512(pixels, cellSize * (i + 1), cellSize * j, cellCorners(i + 1, j));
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

}  // namespace warp

#endif
