#pragma once
#include <span>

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

// Sets the colour bytes of row[0..count) to colour, keeping each pixel's fourth byte (count
// 0 or less: nothing): the span store of fillTriangle, vectorised where the processor allows.
void fillSpan(Pixel* row, int count, Pixel colour);
// fillSpan as three byte stores per pixel, the form every variant must match.
void fillSpanReference(Pixel* row, int count, Pixel colour);

// One instruction-set variant of the fill.
struct FillVariant {
    const char* name;
    void (*fillTriangle)(const Triangle2D& tri, Pixel colour, Pixel* pixels, int width, int height);
    void (*fillSpan)(Pixel* row, int count, Pixel colour);
};
// The variants this processor runs, best first, the plain one last; fillTriangle and
// fillSpan use the first. Listed so that tests can hold each to the plain one.
std::span<const FillVariant> fillVariants();
