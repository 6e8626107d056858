#pragma once
#include <span>

#include "base/cpu.h"

// Texture coordinates at one grid corner, in texels, not yet wrapped.
struct WarpPoint {
    float u, v;
};

constexpr int warpGridSize = 33;  // corners of 32x32 cells of 8x8 pixels
// warpGrid[i][j] belongs to window pixel (8i, 8j): first index along x.
extern WarpPoint warpGrid[warpGridSize][warpGridSize];

// Fills all of warpGrid for t (a quarter of the demo time): zoom, rotation, drift, wobble.
void computeWarpGrid(float t);
// One instruction-set form of computeWarpGrid; every one gives the very same floats.
struct WarpGridVariant {
    CpuLevel level;
    void (*compute)(float t);
};
// Every form this build has, from plain up; computeWarpGrid runs the best that cpuRuns.
std::span<const WarpGridVariant> warpGridVariants();
