#pragma once
#include <span>

#include "base/cpu.h"
#include "base/pixel.h"
#include "effects/warp_grid.h"

// The four corners of one 8x8 cell: top-left, top-right, bottom-left, bottom-right.
struct CellCorners {
    float uTL, vTL, uTR, vTR, uBL, vBL, uBR, vBR;
};

constexpr int warpTextureSize = 256;  // texels a side
// warpTextureSize x warpTextureSize texels from texture.tga; null when it is missing or of
// another size.
extern Pixel* warpTexture;

// Draws the 32x32 cells of warpGrid into the 256x256 window. Needs warpTexture.
void drawWarpCells(Pixel* pixels);
// Blends one 8x8 cell, top-left pixel (x, y), into the window: each colour byte becomes
// (texel + 3 * old) >> 2, the fourth byte stays. Coordinates are interpolated in steps of
// 1/8, rounded to nearest (ties to even) and wrapped by their low 8 bits. Needs warpTexture.
void drawWarpCell(Pixel* pixels, int x, int y, const CellCorners& corners);
namespace reference {
// The plain per-pixel form of drawWarpCell that the vectorised ones must match.
void drawWarpCell(Pixel* pixels, int x, int y, const CellCorners& corners);
}  // namespace reference

// One instruction-set variant of the cell drawing.
struct WarpDrawVariant {
    CpuLevel level;
    void (*drawCell)(Pixel* pixels, int x, int y, const CellCorners& corners);
    void (*drawCells)(Pixel* pixels);
};
// Every variant this build has, from plain up; drawWarpCell and drawWarpCells use the best
// that cpuRuns. Listed so that tests and benchmarks can reach each.
std::span<const WarpDrawVariant> warpDrawVariants();
