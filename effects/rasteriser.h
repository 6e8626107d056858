#pragma once
#include <span>

#include "base/cpu.h"
#include "base/pixel.h"

// Three screen points in pixels, x to the right and y downward; the winding does not matter.
struct Triangle2D {
    float x0, y0, x1, y1, x2, y2;
};

// Fills tri with colour (0xRRGGBB) in a width x height buffer of rows of width pixels,
// clipped to it. Pixel (i, j) is sampled at the point (i, j) under a top-left rule, so
// triangles sharing an edge neither overlap nor leave a gap. Writes only the three colour
// bytes; each pixel's fourth byte stays. Safe for any input: a non-finite coordinate draws
// nothing, and a triangle reaching beyond +-2^20 is first clipped to that square.
void fillTriangle(const Triangle2D& tri, Pixel colour, Pixel* pixels, int width, int height);

// The x an edge walker reaches after steps rows from x: the very float that adding slope
// steps times, rounding each sum to float, gives, in time that does not grow with steps.
// The fill starts its walk at the first visible row with it.
float stepEdge(float x, float slope, int steps);

// One instruction-set variant of fillTriangle; every one fills exactly the same bytes.
struct FillVariant {
    CpuLevel level;
    void (*fillTriangle)(const Triangle2D& tri, Pixel colour, Pixel* pixels, int width, int height);
};
// Every variant this build has, from plain up; fillTriangle runs the best that cpuRuns.
// Listed so that tests and benchmarks can reach each.
std::span<const FillVariant> fillVariants();
