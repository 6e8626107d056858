#include "effects/rasteriser.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/rounding.h"

#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
#include <immintrin.h>
#define BRINKHOEF_SPAN_SIMD 1
#endif

namespace {

struct Point {
    float x, y;
};

// One side of the triangle during a fill. Its chain lists the triangle's points from the
// bottom up: [bottom, top] for the long edge, [bottom, middle, top] for the two short ones.
struct EdgeWalker {
    float slope;            // change of x from one row to the next
    float x;                // the side's x at the current row
    int rowsLeft;           // sample rows left in the active segment
    int segment;            // 2: upper short edge; 1: lower short edge or long edge; 0: done
    const Point* chain[3];  // segment k runs from chain[k-1] up to chain[k]
};

// Module-level, set up afresh by every fill; fills run one at a time on the frame thread.
EdgeWalker leftWalker;
EdgeWalker rightWalker;

// Beyond this, row numbers and ceil(x) could overflow 32-bit integers and a walk from far
// above the buffer would step through billions of rows, so a larger triangle is clipped to
// the square +-coordinateLimit first. Triangles inside it are filled unchanged.
constexpr double coordinateLimit = 1048576.0;  // 2^20

// ceil(v) for |v| < 2^31 through the one conversion we allow, not a call into libm:
// nearest first, then one up if that fell short.
int ceilToInt(double v)
{
    const int r = roundToInt(v);
    return r < v ? r + 1 : r;
}

// ceil(x) clamped to [0, width]: the same span as clipping after the ceiling, also for an
// infinite x (an edge crossing one sample row with a slope beyond float range).
int clampedCeil(float x, int width)
{
    if (!(x > 0.0f))
        return 0;
    if (!(double(x) < width))
        return width;
    return ceilToInt(x);
}

// Sets the walker on its active segment; returns the sample rows it covers (0: none, and
// the walker is left as it was).
int startSegment(EdgeWalker& w)
{
    const Point& from = *w.chain[w.segment - 1];  // lower end
    const Point& to = *w.chain[w.segment];        // upper end
    const int topRow = ceilToInt(to.y);
    const int rows = ceilToInt(from.y) - topRow;
    if (rows <= 0)
        return 0;
    w.slope = float((double(from.x) - to.x) / (double(from.y) - to.y));
    const double below = double(topRow) - to.y;
    // A segment shorter than a float's smallest step can have an infinite slope; starting
    // exactly on a sample row, its x is the end point's (0 * inf would be NaN).
    w.x = below == 0.0 ? to.x : float(below * double(w.slope) + to.x);
    w.rowsLeft = rows;
    return rows;
}

// Moves the walker one row down; false when the walk is over.
bool stepWalker(EdgeWalker& w)
{
    w.rowsLeft -= 1;
    if (w.rowsLeft > 0) {
        w.x = w.x + w.slope;
        return true;
    }
    w.segment -= 1;
    if (w.segment <= 0)
        return false;
    return startSegment(w) != 0;
}

// The fill proper, for a triangle whose coordinates all lie within +-coordinateLimit.
void fillWithinLimit(const Point (&points)[3], Pixel colour, Pixel* pixels, int width, int height)
{
    Point p = points[0], q = points[1], r = points[2];
    if (p.y > q.y)
        std::swap(p, q);
    if (q.y > r.y)
        std::swap(q, r);
    if (p.y > q.y)
        std::swap(p, q);

    if (r.y < 0.0f)
        return;
    if (double(p.y) > double(height) - 1)
        return;
    if (p.x < 0.0f && q.x < 0.0f && r.x < 0.0f)
        return;
    const double lastColumn = double(width) - 1;
    if (p.x > lastColumn && q.x > lastColumn && r.x > lastColumn)
        return;
    if (r.y - p.y == 0.0f)
        return;
    // How far the long edge P-R lies right of Q at Q's height; 0 when the points are collinear.
    const double d = (double(q.y) - p.y) / (double(r.y) - p.y) * (double(r.x) - p.x) + (double(p.x) - q.x);
    if (d == 0.0)
        return;

    EdgeWalker& longSide = d > 0.0 ? rightWalker : leftWalker;
    EdgeWalker& shortSide = d > 0.0 ? leftWalker : rightWalker;
    longSide.chain[0] = &r;
    longSide.chain[1] = &p;
    longSide.segment = 1;
    shortSide.chain[0] = &r;
    shortSide.chain[1] = &q;
    shortSide.chain[2] = &p;
    shortSide.segment = 2;
    if (startSegment(longSide) == 0)
        return;
    if (startSegment(shortSide) == 0) {
        shortSide.segment = 1;  // P and Q share a sample row: only the lower short edge
        if (startSegment(shortSide) == 0)
            return;
    }

    // Rows above the buffer are stepped through, not skipped: skipping would change how the
    // x values accumulate, and with them the pixels.
    for (int y = ceilToInt(p.y);;) {
        if (y >= 0) {
            const int first = clampedCeil(leftWalker.x, width);
            const int end = clampedCeil(rightWalker.x, width);
            if (end > first)
                fillSpan(pixels + std::ptrdiff_t(y) * width + first, end - first, colour);
        }
        y += 1;
        if (y > height - 1)
            return;
        if (!stepWalker(leftWalker) || !stepWalker(rightWalker))
            return;
    }
}

struct ClipPoint {
    double x, y;
};

// Where the edge a-b meets the line x = at (alongX) or y = at. Taken from the edge's end
// points in a fixed order, so two triangles sharing the edge get the very same point.
ClipPoint crossing(ClipPoint a, ClipPoint b, bool alongX, double at)
{
    if (b.x < a.x || (b.x == a.x && b.y < a.y))
        std::swap(a, b);
    if (alongX)
        return {at, a.y + (at - a.x) / (b.x - a.x) * (b.y - a.y)};
    return {a.x + (at - a.y) / (b.y - a.y) * (b.x - a.x), at};
}

// One Sutherland-Hodgman step: keeps the part of the polygon where side * coordinate is at
// most coordinateLimit. A triangle clipped by four sides has at most 7 corners.
int clipSide(const ClipPoint* in, int count, ClipPoint* out, bool alongX, double side)
{
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const ClipPoint& a = in[i];
        const ClipPoint& b = in[i + 1 == count ? 0 : i + 1];
        const bool aInside = side * (alongX ? a.x : a.y) <= coordinateLimit;
        const bool bInside = side * (alongX ? b.x : b.y) <= coordinateLimit;
        if (aInside)
            out[kept++] = a;
        if (aInside != bInside)
            out[kept++] = crossing(a, b, alongX, side * coordinateLimit);
    }
    return kept;
}

// A triangle reaching beyond the limit: clipped to the square, then filled as a fan.
void fillClipped(const Point (&points)[3], Pixel colour, Pixel* pixels, int width, int height)
{
    ClipPoint a[8], b[8];
    for (int i = 0; i < 3; ++i)
        a[i] = {points[i].x, points[i].y};
    int count = clipSide(a, 3, b, true, -1.0);
    count = clipSide(b, count, a, true, 1.0);
    count = clipSide(a, count, b, false, -1.0);
    count = clipSide(b, count, a, false, 1.0);

    const float limit = float(coordinateLimit);
    auto toPoint = [limit](const ClipPoint& c) {
        return Point{std::clamp(float(c.x), -limit, limit), std::clamp(float(c.y), -limit, limit)};
    };
    for (int i = 1; i + 1 < count; ++i) {
        const Point piece[3] = {toPoint(a[0]), toPoint(a[i]), toPoint(a[i + 1])};
        fillWithinLimit(piece, colour, pixels, width, height);
    }
}

using SpanFill = void (*)(Pixel*, int, Pixel);

void fillSpanWords(Pixel* row, int count, Pixel colour)
{
    const Pixel rgb = colour & 0xFFFFFFu;
    for (int i = 0; i < count; ++i)
        row[i] = (row[i] & 0xFF000000u) | rgb;
}

#ifdef BRINKHOEF_SPAN_SIMD
// Byte-masked stores write the three colour bytes of 16 pixels at once without reading
// them; the tail is one more store under a shorter mask.
__attribute__((target("avx512f,avx512bw"))) void fillSpanAvx512(Pixel* row, int count, Pixel colour)
{
    const __m512i rgb = _mm512_set1_epi32(int(colour & 0xFFFFFFu));
    constexpr std::uint64_t colourBytes = 0x7777777777777777ull;
    int i = 0;
    for (; i + 16 <= count; i += 16)
        _mm512_mask_storeu_epi8(row + i, colourBytes, rgb);
    if (i < count)
        _mm512_mask_storeu_epi8(row + i, colourBytes & ((std::uint64_t(1) << (4 * (count - i))) - 1), rgb);
}

__attribute__((target("avx2"))) void fillSpanAvx2(Pixel* row, int count, Pixel colour)
{
    const __m256i rgb = _mm256_set1_epi32(int(colour & 0xFFFFFFu));
    const __m256i fourth = _mm256_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i* at = reinterpret_cast<__m256i*>(row + i);
        _mm256_storeu_si256(at, _mm256_or_si256(_mm256_and_si256(_mm256_loadu_si256(at), fourth), rgb));
    }
    if (i < count) {
        const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), lanes);
        int* at = reinterpret_cast<int*>(row + i);
        const __m256i old = _mm256_maskload_epi32(at, mask);
        _mm256_maskstore_epi32(at, mask, _mm256_or_si256(_mm256_and_si256(old, fourth), rgb));
    }
}
#endif

SpanFill chooseSpanFill()
{
#ifdef BRINKHOEF_SPAN_SIMD
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw"))
        return fillSpanAvx512;
    if (__builtin_cpu_supports("avx2"))
        return fillSpanAvx2;
#endif
    // Also the choice under AddressSanitizer, which does not see into intrinsics' stores.
    return fillSpanWords;
}

}  // namespace

void fillSpan(Pixel* row, int count, Pixel colour)
{
    static const SpanFill fill = chooseSpanFill();
    fill(row, count, colour);
}

void fillSpanReference(Pixel* row, int count, Pixel colour)
{
    for (int i = 0; i < count; ++i) {
        auto* bytes = reinterpret_cast<std::uint8_t*>(row + i);  // blue, green, red, fourth
        bytes[0] = std::uint8_t(colour);
        bytes[1] = std::uint8_t(colour >> 8);
        bytes[2] = std::uint8_t(colour >> 16);
    }
}

void fillTriangle(const Triangle2D& tri, Pixel colour, Pixel* pixels, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    const Point points[3] = {{tri.x0, tri.y0}, {tri.x1, tri.y1}, {tri.x2, tri.y2}};
    bool within = true;
    for (const Point& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return;  // no sensible shape to draw, and NaN would defeat the sort
        within = within && std::fabs(p.x) <= coordinateLimit && std::fabs(p.y) <= coordinateLimit;
    }
    if (within)
        fillWithinLimit(points, colour, pixels, width, height);
    else
        fillClipped(points, colour, pixels, width, height);
}
