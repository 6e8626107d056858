// The warp cells in 128 bits, SSE2 intrinsics, which build for WebAssembly SIMD too
// (base/cpu.h): whole frames walked down the columns of cells, a cell row of eight pixels in
// four registers of two doubles per coordinate, the texels fetched one by one (there is no
// gather).
#include "effects/warp_walk.h"

#ifdef BRINKHOEF_SIMD128
#include <emmintrin.h>

using warp::cellCorners, warp::cellCount, warp::cellSize, warp::ColumnSums, warp::sumsExactly, warp::windowSize;

namespace simd128 {

namespace {

// The grid read as columns: each grid point's difference to the one below, in eighths.
void readColumnSums(ColumnSums& g)
{
    for (int i = 0; i < warpGridSize; ++i) {
        bool exact = true;
        for (int j = 0; j < warpGridSize; ++j)
            exact &= sumsExactly(warpGrid[i][j].u) && sumsExactly(warpGrid[i][j].v);
        g.exact[i] = exact;
        g.uTop[i] = warpGrid[i][0].u;
        g.vTop[i] = warpGrid[i][0].v;
        for (int j = 0; j < cellCount; ++j) {
            g.uDown[i][j] = (double(warpGrid[i][j + 1].u) - double(warpGrid[i][j].u)) * 0.125;
            g.vDown[i][j] = (double(warpGrid[i][j + 1].v) - double(warpGrid[i][j].v)) * 0.125;
        }
    }
    for (int i = 0; i < cellCount; ++i)
        for (int j = 0; j < cellCount; ++j) {
            g.uDownAcross[i][j] = g.uDown[i + 1][j] - g.uDown[i][j];
            g.vDownAcross[i][j] = g.vDown[i + 1][j] - g.vDown[i][j];
        }
}

// start + fx * step for fx = 0, 1/8, ..., 7/8, two at a time; exact under sumsExactly.
void alongEight(__m128d out[4], double start, double step)
{
    const __m128d starts = _mm_set1_pd(start), steps = _mm_set1_pd(step);
    for (int k = 0; k < 4; ++k) {
        const __m128d fx = _mm_setr_pd(0.25 * k, 0.25 * k + 0.125);
        out[k] = _mm_add_pd(_mm_mul_pd(fx, steps), starts);
    }
}

// The low 8 bits of the nearest integers (ties to even) of eight coordinates, one per 32-bit
// lane in pixel order. Adding 1.5 * 2^52 leaves a double's nearest integer in its low 32 bits.
void lowBytes(const __m128d at[4], __m128i& first, __m128i& second)
{
    const __m128d toInteger = _mm_set1_pd(0x1.8p52);
    __m128 words[4];
    for (int k = 0; k < 4; ++k)
        words[k] = _mm_castpd_ps(_mm_add_pd(at[k], toInteger));
    const __m128i lowByte = _mm_set1_epi32(0xFF);
    first = _mm_and_si128(_mm_castps_si128(_mm_shuffle_ps(words[0], words[1], 0x88)), lowByte);
    second = _mm_and_si128(_mm_castps_si128(_mm_shuffle_ps(words[2], words[3], 0x88)), lowByte);
}

// Four pixels move a quarter toward their texels: (t + 3o) >> 2 per colour byte, formed as
// the complements' rounding-up averages, avg(avg(~t, ~o), ~o) = ~((t + 3o) >> 2); the fourth
// byte stays.
void blendFour(Pixel* at, __m128i texel)
{
    __m128i* words = reinterpret_cast<__m128i*>(at);
    const __m128i old = _mm_loadu_si128(words);
    const __m128i ones = _mm_set1_epi32(-1);
    const __m128i notOld = _mm_xor_si128(old, ones);
    const __m128i notNew = _mm_avg_epu8(_mm_avg_epu8(_mm_xor_si128(texel, ones), notOld), notOld);
    _mm_storeu_si128(words, _mm_or_si128(_mm_andnot_si128(notNew, _mm_set1_epi32(0x00FFFFFF)),
                                         _mm_and_si128(old, _mm_set1_epi32(int(0xFF000000u)))));
}

// The texel index of each pixel of a column of cells, row by row.
using ColumnIndices = std::int32_t[windowSize][cellSize];

// One coordinate of a column of cells down all its rows: its low 8 bits, shifted left by
// shift, into (shift 0) or into the indices already there. A coordinate at a time keeps the
// walk's eight registers and their steps in registers. top: the coordinate at the column's
// top left, across: to its top right; down and downAcross: the change per row of each cell on
// the left and how that changes across the cell.
template <int shift>
void walkColumn(ColumnIndices& indices, double top, double across, const double* down, const double* downAcross)
{
    __m128d at[4], step[4];
    alongEight(at, top, across);
    int y = 0;
    for (int j = 0; j < cellCount; ++j) {
        alongEight(step, down[j], downAcross[j]);
        for (int r = 0; r < cellSize; ++r, ++y) {
            __m128i first, second;
            lowBytes(at, first, second);
            __m128i* out = reinterpret_cast<__m128i*>(indices[y]);
            if constexpr (shift == 0) {
                _mm_store_si128(out, first);
                _mm_store_si128(out + 1, second);
            } else {
                _mm_store_si128(out, _mm_or_si128(_mm_load_si128(out), _mm_slli_epi32(first, shift)));
                _mm_store_si128(out + 1, _mm_or_si128(_mm_load_si128(out + 1), _mm_slli_epi32(second, shift)));
            }
            for (int k = 0; k < 4; ++k)
                at[k] = _mm_add_pd(at[k], step[k]);
        }
    }
}

}  // namespace

// A column holding a value that would not sum exactly is drawn cell by cell by the plain form.
void drawWarpCells(Pixel* pixels)
{
    ColumnSums g;
    readColumnSums(g);
    alignas(16) ColumnIndices indices;
    const Pixel* t = warpTexture;
    for (int i = 0; i < cellCount; ++i) {
        if (!g.exact[i] || !g.exact[i + 1]) {
            for (int j = 0; j < cellCount; ++j)
                reference::drawWarpCell(pixels, cellSize * i, cellSize * j, cellCorners(i, j));
            continue;
        }
        walkColumn<0>(indices, g.uTop[i], g.uTop[i + 1] - g.uTop[i], g.uDown[i], g.uDownAcross[i]);
        walkColumn<8>(indices, g.vTop[i], g.vTop[i + 1] - g.vTop[i], g.vDown[i], g.vDownAcross[i]);
        Pixel* row = pixels + cellSize * i;
        for (const std::int32_t* index : indices) {
            blendFour(row, _mm_setr_epi32(int(t[index[0]]), int(t[index[1]]), int(t[index[2]]), int(t[index[3]])));
            blendFour(row + 4, _mm_setr_epi32(int(t[index[4]]), int(t[index[5]]), int(t[index[6]]), int(t[index[7]])));
            row += windowSize;
        }
    }
}

}  // namespace simd128

#endif
