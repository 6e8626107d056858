#pragma once
// What the forms of the warp cells share: the window's layout, when the exact walk of the
// vector form applies, and the grid read as columns. Only for warp_cells*.cpp.
#include <cmath>

#include "base/cpu.h"
#include "effects/warp_cells.h"

namespace warp {

constexpr int windowSize = 256;
constexpr int cellSize = 8;
constexpr int cellCount = 32;

// The corners of cell (i, j): grid points (i, j), (i+1, j), (i, j+1), (i+1, j+1).
inline CellCorners cellCorners(int i, int j)
{
    return {warpGrid[i][j].u,     warpGrid[i][j].v,     warpGrid[i + 1][j].u,     warpGrid[i + 1][j].v,
            warpGrid[i][j + 1].u, warpGrid[i][j + 1].v, warpGrid[i + 1][j + 1].u, warpGrid[i + 1][j + 1].v};
}

// Corner values that are all 0 or between 2^-8 and 2^15 in magnitude are multiples of
// 2^-31; every bilinear sum of them with weights in eighths is then a multiple of 2^-37
// below 2^16, exact in double whatever order it is formed in. So a cell can step from row
// to row by adding the exact change per row, instead of forming the whole weighted sum
// for every pixel, and still get the very doubles, and texels, of the reference; and a walk
// down a whole column of cells, which goes on adding across cell boundaries, stays on them.
inline bool sumsExactly(float value)
{
    const float magnitude = std::fabs(value);
    return magnitude == 0.0f || (magnitude >= 0x1p-8f && magnitude < 0x1p15f);
}

// What a walk down the columns of cells needs of the grid: the top point of each grid
// column, the change per pixel row down each of its cells (a cell's difference divided by
// 8), and whether every value of the column sums exactly.
struct ColumnSums {
    double uDown[warpGridSize][cellCount], vDown[warpGridSize][cellCount];
    double uDownAcross[cellCount][cellCount], vDownAcross[cellCount][cellCount];  // next minus this
    double uTop[warpGridSize], vTop[warpGridSize];
    bool exact[warpGridSize];
};

}  // namespace warp

#ifdef BRINKHOEF_SIMD128
namespace simd128 {
// The 128-bit form (warp_cells_simd128.cpp); its cells one at a time are the plain form's.
void drawWarpCells(Pixel* pixels);
}  // namespace simd128
#endif
