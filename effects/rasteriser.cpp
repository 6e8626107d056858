#include "effects/rasteriser.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "base/cpu.h"
#include "base/rounding.h"

#ifdef BRINKHOEF_SIMD128
#include <emmintrin.h>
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
// The chains point into corners, the fill's points sorted top to bottom, which is
// module-level too, so no walker is left pointing at a finished call's stack.
EdgeWalker leftWalker;
EdgeWalker rightWalker;
Point corners[3];

// Beyond this, row numbers and ceil(x) could overflow 32-bit integers and a walk from far
// above the buffer would step through billions of rows, so a larger triangle is clipped to
// the square +-coordinateLimit first. Triangles inside it are filled unchanged.
constexpr double coordinateLimit = 1048576.0;  // 2^20

// ceil(v) for |v| < 2^31. On x86 through the one conversion we allow, not a call into libm:
// nearest first, then one up if that fell short. WebAssembly and aarch64 round up in one
// instruction, whose integral result converts exactly; that fills small triangles a fifth
// faster in the browser.
int ceilToInt(double v)
{
#if defined(BRINKHOEF_X86_ROUNDING)
    const int r = roundToInt(v);
    return r + (r < v);
#else
    return roundToInt(std::ceil(v));
#endif
}

// The two sides of a stretch of rows, where they cross the current row and how far they
// move from one row to the next.
struct Sides {
    float left, right, leftSlope, rightSlope;
};

namespace reference {

// What of a fill the instruction set can speed up: the rows of a stretch, two ceilings and a
// span store each. Each variant gives the same integers and the same bytes.
struct RowOps {
    // ceil(x) clamped to [0, width]: the same span as clipping after the ceiling, also for
    // an infinite x (an edge crossing one sample row with a slope beyond float range).
    static int clampedCeil(float x, float width) { return ceilToInt(std::min(std::max(0.0f, x), width)); }
    // Fills rows of width pixels from row on, leaving the sides on the row after them. room:
    // the pixels from row to the end of the buffer, which the plain form does not need.
    static void fillRows(Pixel* row, int rows, int width, std::ptrdiff_t /*room*/, float clampWidth, Sides& sides,
                         Pixel colour)
    {
        const Pixel rgb = colour & 0xFFFFFFu;
        for (int r = 0; r < rows; ++r, row += width) {
            const int first = clampedCeil(sides.left, clampWidth), end = clampedCeil(sides.right, clampWidth);
            for (int i = first; i < end; ++i)
                row[i] = (row[i] & 0xFF000000u) | rgb;
            sides.left = sides.left + sides.leftSlope;
            sides.right = sides.right + sides.rightSlope;
        }
    }
};

}  // namespace reference

#ifdef BRINKHOEF_SIMD128
namespace simd128 {

// The 128-bit form, SSE2 intrinsics (WebAssembly SIMD too): both sides in one register,
// stepped and rounded up together, and spans in vectors of four pixels.
struct RowOps {
    static void fillRows(Pixel* row, int rows, int width, std::ptrdiff_t room, float clampWidth, Sides& sides,
                         Pixel colour)
    {
        const __m128i colourBytes = _mm_set1_epi32(0xFFFFFF), colours = _mm_set1_epi32(int(colour & 0xFFFFFFu));
        const __m128d toInteger = _mm_set1_pd(0x1.8p52), widths = _mm_set1_pd(clampWidth);
        const __m128 slopes = _mm_setr_ps(sides.leftSlope, sides.rightSlope, 0.0f, 0.0f);
        __m128 x = _mm_setr_ps(sides.left, sides.right, 0.0f, 0.0f);
        for (int r = 0; r < rows; ++r, row += width, room -= width) {
            // reference::RowOps' clamped ceilings, as doubles: adding 1.5 * 2^52 leaves a double's
            // nearest integer (ties to even) in its low 32 bits, and one is added where that
            // fell short. A NaN x takes the maximum's second operand, 0, as std::max gives it.
            const __m128d clamped = _mm_min_pd(_mm_max_pd(_mm_cvtps_pd(x), _mm_setzero_pd()), widths);
            const __m128d shifted = _mm_add_pd(clamped, toInteger);
            const __m128i fellShort = _mm_castpd_si128(_mm_cmplt_pd(_mm_sub_pd(shifted, toInteger), clamped));
            const __m128i ceilings = _mm_sub_epi32(_mm_castpd_si128(shifted), fellShort);
            const int first = _mm_cvtsi128_si32(ceilings), end = _mm_cvtsi128_si32(_mm_shuffle_epi32(ceilings, 2));
            storeSpan(row + first, end - first, colourBytes, colours, room - first);
            x = _mm_add_ps(x, slopes);
        }
        sides.left = _mm_cvtss_f32(x);
        sides.right = _mm_cvtss_f32(_mm_shuffle_ps(x, x, 1));
    }
    // Most spans of the meshes are four pixels or fewer, a third of them empty: such a span is
    // one vector whose lanes past its end write back what they read, with no branch on its
    // length, which changes unpredictably from row to row. Longer spans take whole vectors
    // first. Near the buffer's end (room pixels from at on) single pixels take the rest.
    static void storeSpan(Pixel* at, int count, __m128i colourBytes, __m128i colours, std::ptrdiff_t room)
    {
        int i = 0;
        for (; count - i > 4 && i + 4 <= room; i += 4) {
            __m128i* four = reinterpret_cast<__m128i*>(at + i);
            _mm_storeu_si128(four, _mm_or_si128(_mm_andnot_si128(colourBytes, _mm_loadu_si128(four)), colours));
        }
        if (i + 4 <= room) {
            __m128i* four = reinterpret_cast<__m128i*>(at + i);
            const __m128i inside = _mm_cmpgt_epi32(_mm_set1_epi32(count - i), _mm_setr_epi32(0, 1, 2, 3));
            const __m128i old = _mm_loadu_si128(four);
            _mm_storeu_si128(four, _mm_or_si128(_mm_andnot_si128(_mm_and_si128(inside, colourBytes), old),
                                                _mm_and_si128(inside, colours)));
            return;
        }
        const Pixel rgb = Pixel(_mm_cvtsi128_si32(colours));
        for (; i < count; ++i)
            at[i] = (at[i] & 0xFF000000u) | rgb;
    }
};

}  // namespace simd128
#endif

}  // namespace

// The binade of v: its sign and exponent (v in [2^(exponent-1), 2^exponent) in magnitude);
// sign 0 for zero.
static int binadeOf(float v, int& exponent)
{
    std::frexp(double(v), &exponent);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

static bool inOneBinade(float a, float b, float c)
{
    int ea = 0, eb = 0, ec = 0;
    const int sa = binadeOf(a, ea), sb = binadeOf(b, eb), sc = binadeOf(c, ec);
    return sa != 0 && sa == sb && sb == sc && ea == eb && eb == ec;
}

float stepEdge(float x, float slope, int steps)
{
    // While x stays in one binade (magnitudes [2^e, 2^(e+1)) of one sign) every sum is
    // rounded to the same grid, so each step adds the same amount, but for a first step that
    // meets a tie to even. So the steps are taken one by one until two in a row have added
    // the same within one binade; then as many more as stay in it are taken in one stride,
    // which is exact in double. A binade is crossed in a few steps at most, and there are
    // few binades between any two floats.
    float twoAgo = x, before = x;
    double lastStride = 0.0;
    bool first = true;
    while (steps > 0) {
        twoAgo = before;
        before = x;
        x = x + slope;
        --steps;
        if (x == before || std::isnan(x))
            break;  // it moves no more (a tiny slope, an infinity) or stays NaN
        const double stride = double(x) - double(before);
        const bool settled = !first && stride == lastStride && inOneBinade(twoAgo, before, x);
        first = false;
        lastStride = stride;
        if (!settled || steps == 0 || !std::isfinite(stride))
            continue;
        int exponent = 0;
        binadeOf(x, exponent);
        const double magnitude = std::fabs(double(x));
        const double low = std::ldexp(1.0, exponent - 1), high = std::ldexp(1.0, exponent);
        const bool growing = (x > 0) == (stride > 0);
        const double room = growing ? high - magnitude : magnitude - low;
        long long fit = (long long)std::floor(room / std::fabs(stride));
        if (growing && double(fit) * std::fabs(stride) >= room)
            --fit;  // stay below the next power of two
        // Shrinking, stop a stride short of the binade's floor: a sum that falls just below it
        // is rounded to the finer grid beneath, so that last step is taken one by one.
        if (!growing)
            --fit;
        const long long take = std::min<long long>(fit, steps);
        if (take > 0) {
            x = float(double(x) + double(take) * stride);
            steps -= int(take);
            before = x;
        }
    }
    return x;
}

namespace {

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

// Sorts the points by y with three compare-and-swap steps (first-second, second-third,
// first-second), each swapping only when the earlier y is strictly greater. Index selects
// rather than branches: which way they go is random from one triangle to the next.
void sortByY(const Point (&points)[3], Point& top, Point& middle, Point& bottom)
{
    int a = 0, b = 1, c = 2;
    auto order = [&points](int& first, int& second) {
        const bool swap = points[first].y > points[second].y;
        const int lower = swap ? second : first;
        second = swap ? first : second;
        first = lower;
    };
    order(a, b);
    order(b, c);
    order(a, b);
    top = points[a];
    middle = points[b];
    bottom = points[c];
}

// Fills rows y .. y + rows - 1, the short side turning onto its lower segment after row
// index turn. Rows above the buffer draw nothing and are not walked: each side starts on the
// first visible row at the x that stepping through them would have given, to the bit.
template <class Ops, bool ShortOnLeft>
void walkRows(const EdgeWalker& longSide, const EdgeWalker& shortSide, const EdgeWalker& lower, int y, int rows,
              int turn, Pixel colour, Pixel* pixels, int width, int height)
{
    // Clamping to a float width is exact up to 2^24, and x never gets near that (it stays
    // within a few times 2^20, or is infinite).
    const float clampWidth = float(std::min(width, 1 << 24));
    const int hidden = std::min(std::max(0, -y), rows);
    float longX = stepEdge(longSide.x, longSide.slope, hidden);
    const float longSlope = longSide.slope;
    float shortX, shortSlope;
    if (hidden <= turn) {
        shortX = stepEdge(shortSide.x, shortSide.slope, hidden);
        shortSlope = shortSide.slope;
    } else {
        shortX = stepEdge(lower.x, lower.slope, hidden - turn - 1);
        shortSlope = lower.slope;
    }
    // Rows hidden .. turn on the short side's upper segment, the rest on its lower one.
    Pixel* row = pixels + std::ptrdiff_t(y + hidden) * width;
    std::ptrdiff_t room = std::ptrdiff_t(height - y - hidden) * width;
    auto fill = [&](int count) {
        Sides sides = ShortOnLeft ? Sides{shortX, longX, shortSlope, longSlope}
                                  : Sides{longX, shortX, longSlope, shortSlope};
        Ops::fillRows(row, count, width, room, clampWidth, sides, colour);
        longX = ShortOnLeft ? sides.right : sides.left;
        row += std::ptrdiff_t(count) * width;
        room -= std::ptrdiff_t(count) * width;
    };
    int i = hidden;
    if (i <= turn) {
        const int upperEnd = std::min(turn + 1, rows);
        fill(upperEnd - i);
        i = upperEnd;
        shortX = lower.x;
        shortSlope = lower.slope;
    }
    fill(rows - i);
}

// The fill proper, for a triangle whose coordinates all lie within +-coordinateLimit.
template <class Ops>
void fillWithinLimit(const Point (&points)[3], Pixel colour, Pixel* pixels, int width, int height)
{
    Point& p = corners[0];
    Point& q = corners[1];
    Point& r = corners[2];
    sortByY(points, p, q, r);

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
    // The short side's lower segment depends on Q and R alone, so it is set up before the
    // walk rather than where the side turns the corner at Q: the same values, and a walk
    // with no branch at the corner.
    EdgeWalker lower = shortSide;
    lower.segment = 1;
    const int lowerRows = startSegment(lower);
    const int upperRows = startSegment(shortSide);
    if (upperRows == 0) {
        if (lowerRows == 0)
            return;
        shortSide = lower;  // P and Q share a sample row: only the lower short edge
    }

    // The long side covers the rows of both short segments, so it sets the length of the
    // walk, which ends early at the bottom of the buffer.
    const int y = ceilToInt(p.y);
    const int rows = std::min(longSide.rowsLeft, height - y);
    const int turn = upperRows - 1;  // the short side's last row on its upper segment
    if (&shortSide == &leftWalker)
        walkRows<Ops, true>(longSide, shortSide, lower, y, rows, turn, colour, pixels, width, height);
    else
        walkRows<Ops, false>(longSide, shortSide, lower, y, rows, turn, colour, pixels, width, height);
}

using FillWithinLimit = void (*)(const Point (&)[3], Pixel, Pixel*, int, int);

// One compiled fill per instruction set, each with its row steps inlined.
namespace reference {
__attribute__((flatten)) void fill(const Point (&points)[3], Pixel colour, Pixel* pixels, int width, int height)
{
    fillWithinLimit<RowOps>(points, colour, pixels, width, height);
}
}  // namespace reference

#ifdef BRINKHOEF_SIMD128
namespace simd128 {
__attribute__((flatten)) void fill(const Point (&points)[3], Pixel colour, Pixel* pixels, int width, int height)
{
    fillWithinLimit<RowOps>(points, colour, pixels, width, height);
}
}  // namespace simd128
#endif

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
void fillClipped(FillWithinLimit fill, const Point (&points)[3], Pixel colour, Pixel* pixels, int width, int height)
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
        fill(piece, colour, pixels, width, height);
    }
}

void fillTriangleWith(FillWithinLimit fill, const Triangle2D& tri, Pixel colour, Pixel* pixels, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    const Point points[3] = {{tri.x0, tri.y0}, {tri.x1, tri.y1}, {tri.x2, tri.y2}};
    bool within = true;  // false for NaN and infinities too
    for (const Point& p : points)
        within &= std::fabs(p.x) <= coordinateLimit && std::fabs(p.y) <= coordinateLimit;
    if (within) {
        fill(points, colour, pixels, width, height);
        return;
    }
    for (const Point& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return;  // no sensible shape to draw, and NaN would defeat the sort
    fillClipped(fill, points, colour, pixels, width, height);
}

template <FillWithinLimit fill>
void fillTriangleUsing(const Triangle2D& tri, Pixel colour, Pixel* pixels, int width, int height)
{
    fillTriangleWith(fill, tri, colour, pixels, width, height);
}

const FillVariant variants[] = {
    {CpuLevel::plain, fillTriangleUsing<reference::fill>},
#ifdef BRINKHOEF_SIMD128
    {CpuLevel::sse2, fillTriangleUsing<simd128::fill>},
#endif
};

}  // namespace

void fillTriangle(const Triangle2D& tri, Pixel colour, Pixel* pixels, int width, int height)
{
    static const FillVariant& chosen = pickVariant(fillVariants());
    chosen.fillTriangle(tri, colour, pixels, width, height);
}

std::span<const FillVariant> fillVariants()
{
    return variants;
}
