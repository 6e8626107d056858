#pragma once

// Texture coordinates at one grid corner, in texels, not yet wrapped.
struct WarpPoint {
    float u, v;
};

constexpr int warpGridSize = 33;  // corners of 32x32 cells of 8x8 pixels
// warpGrid[i][j] belongs to window pixel (8i, 8j): first index along x.
extern WarpPoint warpGrid[warpGridSize][warpGridSize];

// Fills all of warpGrid for t (a quarter of the demo time): zoom, rotation, drift, wobble.
void computeWarpGrid(float t);
