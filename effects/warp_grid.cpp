// The warp grid: where each of the 33x33 grid points samples the texture this frame.
#include <cmath>

#include "base/cpu.h"
#include "base/trig.h"
#include "effects/warp_grid.h"

WarpPoint warpGrid[warpGridSize][warpGridSize];

namespace {

// The wobble's phase step from one grid line to the next, fixed to the bit.
constexpr double wobbleStep = 0x1.84659p-3f;  // 0.18964684, the float 0x3E4232C8
constexpr double gridStep = 7.96875;                               // 255 / 32
constexpr double gridStart = -127.0;
constexpr double wobbleAmplitude = 15.0;
constexpr double driftAmplitude = 64.0;

// What all grid points of one frame share.
struct GridFrame {
    double zoom, cosAngle, sinAngle, driftX, driftY;
    // x is shifted by a sine of the grid row, y by a cosine of the grid column.
    double rowWobble[warpGridSize], columnWobble[warpGridSize];
};

GridFrame gridFrame(float t)
{
    const double time = t;
    GridFrame f;
    f.zoom = 0.9f + 0.45f * sine(double(3.13f) * time);
    f.cosAngle = cosine(2.0 * time);
    f.sinAngle = sine(2.0 * time);
    f.driftX = driftAmplitude * sine(double(-1.03f) * time);
    f.driftY = driftAmplitude * cosine(double(0.91f) * time);
    const double phase = 4.0 * time;
    // Our own sine and cosine (base/trig.h): the C library's differ in the last bit from one
    // processor and one platform to the next. Rows and columns take the same angles.
    double angles[warpGridSize], sines[warpGridSize], cosines[warpGridSize];
    for (int k = 0; k < warpGridSize; ++k)
        angles[k] = phase + wobbleStep * k;
    sineAndCosine(angles, warpGridSize, sines, cosines);
    for (int k = 0; k < warpGridSize; ++k) {
        f.rowWobble[k] = wobbleAmplitude * sines[k];
        f.columnWobble[k] = wobbleAmplitude * cosines[k];
    }
    return f;
}

void fillGridPlain(const GridFrame& f)
{
    for (int i = 0; i < warpGridSize; ++i) {
        for (int j = 0; j < warpGridSize; ++j) {
            const float p = float(gridStart + gridStep * i + f.rowWobble[j]);
            const float q = float(gridStart + gridStep * j + f.columnWobble[i]);
            WarpPoint& point = warpGrid[i][j];
            point.u = float(f.zoom * (double(p) * f.cosAngle - double(q) * f.sinAngle + f.driftX) + 128.0);
            point.v = float(f.zoom * (double(p) * f.sinAngle + double(q) * f.cosAngle + f.driftY) + 128.0);
        }
    }
}

template <void (*fill)(const GridFrame&)>
void computeWith(float t)
{
    fill(gridFrame(t));
}

const WarpGridVariant variants[] = {
    {CpuLevel::plain, computeWith<fillGridPlain>},
};

}  // namespace

void computeWarpGrid(float t)
{
    static const WarpGridVariant& chosen = pickVariant(warpGridVariants());
    chosen.compute(t);
}

std::span<const WarpGridVariant> warpGridVariants()
{
    return variants;
}
