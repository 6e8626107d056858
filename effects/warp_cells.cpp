// The warp cells: the plain per-pixel form, and the choice among the variants.
#include "effects/warp_cells.h"

#include "base/rounding.h"
#include "effects/warp_walk.h"

using warp::cellCorners, warp::cellCount, warp::cellSize, warp::windowSize;

// Starts null; both draw paths index it without a check, so it must be loaded before any cell is
// drawn.
Pixel* warpTexture;

namespace {

// One colour byte of the feedback blend: a quarter texel, three quarters old picture.
Pixel blendByte(Pixel texel, Pixel old, int shift)
{
    const Pixel t = (texel >> shift) & 0xFF;
    const Pixel o = (old >> shift) & 0xFF;
    // Example: texel byte 0x40 and old byte 0x80 give (64 + 384) >> 2 = 112, which is 0x70. The
    // largest sum, 1020, stays within this int, and the result is shifted back into its own byte.
    return ((t + 3 * o) >> 2) << shift;
}

void drawCellsOneByOne(Pixel* pixels)
{
    for (int j = 0; j < cellCount; ++j)
        for (int i = 0; i < cellCount; ++i)
            reference::drawWarpCell(pixels, cellSize * i, cellSize * j, cellCorners(i, j));
}

const WarpDrawVariant variants[] = {
    {CpuLevel::plain, reference::drawWarpCell, drawCellsOneByOne},
#ifdef BRINKHOEF_SIMD128
    {CpuLevel::sse2, reference::drawWarpCell, simd128::drawWarpCells},
#endif
};

const WarpDrawVariant& chosenVariant()
{
    // This is a static local, so the variant is picked on the first call and reused by every later
    // call.
    static const WarpDrawVariant& chosen = pickVariant(warpDrawVariants());
    return chosen;
}

}  // namespace

void reference::drawWarpCell(Pixel* pixels, int x, int y, const CellCorners& k)
{
    for (int r = 0; r < cellSize; ++r) {
        // Dividing by 8 is exact in double, so fy runs 0, 1/8, ..., 7/8, and at r = c = 0 the sums
        // give exactly uTL and vTL.
        const double fy = r / 8.0;
        for (int c = 0; c < cellSize; ++c) {
            const double fx = c / 8.0;
            const double u = (1 - fx) * ((1 - fy) * k.uTL + fy * k.uBL) + fx * ((1 - fy) * k.uTR + fy * k.uBR);
            const double v = (1 - fx) * ((1 - fy) * k.vTL + fy * k.vBL) + fx * ((1 - fy) * k.vTR + fy * k.vBR);
            // Two's complement low bits: -1 wraps to 255, 256 to 0.
            const Pixel texel = warpTexture[(roundToInt(v) & 0xFF) * warpTextureSize + (roundToInt(u) & 0xFF)];
            Pixel& out = pixels[(y + r) * windowSize + x + c];
            // Each blended byte sits in its own byte lane, so OR joins them with the kept fourth
            // byte without carries.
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
