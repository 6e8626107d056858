#pragma once
#include <span>

#include "base/cpu.h"
#include "effects/scene.h"

// Texture coordinates at one grid corner, in texels, not yet wrapped.
struct WarpPoint {
    float u, v;
};

// The four corners of one 8x8 cell: top-left, top-right, bottom-left, bottom-right.
struct CellCorners {
    float uTL, vTL, uTR, vTR, uBL, vBL, uBR, vBR;
};

constexpr int warpGridSize = 33;  // corners of 32x32 cells of 8x8 pixels
// 256x256 texels from texture.tga; null when it is missing or of another size.
extern Pixel* warpTexture;
// warpGrid[i][j] belongs to window pixel (8i, 8j): first index along x.
extern WarpPoint warpGrid[warpGridSize][warpGridSize];

// Fills all of warpGrid for t (a quarter of the demo time): zoom, rotation, drift, wobble.
void computeWarpGrid(float t);
// One instruction-set variant of computeWarpGrid; every one gives the very same floats.
struct WarpGridVariant {
    CpuLevel level;
    void (*compute)(float t);
};
// Every variant this build has, from plain up; computeWarpGrid runs the best that cpuRuns.
std::span<const WarpGridVariant> warpGridVariants();
// Draws the 32x32 cells of the grid into the 256x256 window. Needs warpTexture.
void drawWarpCells(Pixel* pixels);
// Blends one 8x8 cell, top-left pixel (x, y), into the window: each colour byte becomes
// (texel + 3 * old) >> 2, the fourth byte stays. Coordinates are interpolated in steps of
// 1/8, rounded to nearest (ties to even) and wrapped by their low 8 bits. Needs warpTexture.
void drawWarpCell(Pixel* pixels, int x, int y, const CellCorners& corners);
// The plain per-pixel form of drawWarpCell that the vectorised ones must match.
void drawWarpCellReference(Pixel* pixels, int x, int y, const CellCorners& corners);

// One instruction-set variant of the cell drawing.
struct WarpDrawVariant {
    CpuLevel level;
    void (*drawCell)(Pixel* pixels, int x, int y, const CellCorners& corners);
    void (*drawCells)(Pixel* pixels);
};
// Every variant this build has, from plain up; drawWarpCell and drawWarpCells use the best
// that cpuRuns. Listed so that tests and benchmarks can reach each.
std::span<const WarpDrawVariant> warpDrawVariants();

// Registry scene 1. Leaves the window untouched when the texture could not be used.
struct WarpScene : Scene {
    void init() override;
    void update(float timeSeconds) override;
    void render(Pixel* effectWindow) override;
};
