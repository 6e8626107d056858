// The triangle fill: exact coverage under the top-left rule, the reject tests, clipping,
// shared edges, the fourth byte, and safety for coordinates of any size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "effects/rasteriser.h"
#include "tests/support/variants.h"

namespace {

constexpr Pixel fillColour = 0x123456;
constexpr Pixel guardValue = 0xDEADBEEF;
constexpr int guardPixels = 64;

// A width x height buffer with guard pixels before and after it, and a fourth byte in every
// pixel that a fill must not touch.
struct Canvas {
    int width, height;
    std::vector<Pixel> storage;

    Canvas(int w, int h) : width(w), height(h), storage(std::size_t(w) * h + 2 * guardPixels, guardValue)
    {
        for (int i = 0; i < w * h; ++i)
            pixels()[i] = fourthByteAt(i);
    }
    static Pixel fourthByteAt(int i) { return Pixel((i * 37 + 11) & 0xFF) << 24; }
    Pixel* pixels() { return storage.data() + guardPixels; }
    Pixel at(int x, int y) const { return storage[guardPixels + std::size_t(y) * width + x]; }
    void fill(const Triangle2D& t) { fillTriangle(t, fillColour, pixels(), width, height); }

    std::set<std::pair<int, int>> covered() const
    {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((at(x, y) & 0xFFFFFF) == fillColour)
                    out.insert({x, y});
        return out;
    }

    // The guards are untouched and every pixel kept its fourth byte; a pixel's colour bytes
    // are either untouched (0) or the fill colour.
    void expectIntact() const
    {
        for (int i = 0; i < guardPixels; ++i) {
            ASSERT_EQ(storage[i], guardValue) << "guard before the buffer, " << guardPixels - i << " back";
            ASSERT_EQ(storage[storage.size() - 1 - i], guardValue) << "guard after the buffer";
        }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Pixel p = at(x, y);
                ASSERT_EQ(p & 0xFF000000u, fourthByteAt(y * width + x)) << "fourth byte at " << x << "," << y;
                const Pixel rgb = p & 0xFFFFFF;
                ASSERT_TRUE(rgb == 0 || rgb == fillColour) << "stray bytes at " << x << "," << y;
            }
    }
};

using PixelSet = std::set<std::pair<int, int>>;

std::string describe(const PixelSet& s)
{
    std::ostringstream out;
    for (const auto& [x, y] : s)
        out << "(" << x << "," << y << ")";
    return out.str();
}

PixelSet rowRange(int y, int first, int last)
{
    PixelSet s;
    for (int x = first; x <= last; ++x)
        s.insert({x, y});
    return s;
}

TEST(Rasteriser, FillsExactlyTheSamplesOfTheTopLeftRule)
{
    const struct {
        const char* name;
        Triangle2D tri;
        int width, height;
        PixelSet expected;
    } cases[] = {
        {"upper half of a 4x4 square", {0, 0, 4, 0, 0, 4}, 16, 16,
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {0, 3}}},
        {"lower half of the same square", {4, 0, 4, 4, 0, 4}, 16, 16,
         {{3, 1}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}},
        {"flat top off the grid", {1.5f, 0.5f, 5.5f, 0.5f, 3.5f, 2.5f}, 16, 16,
         {{2, 1}, {3, 1}, {4, 1}, {3, 2}}},
        {"bottom row of the buffer, apex below it", {0, 255, 10, 255, 5, 300}, 256, 256, rowRange(255, 0, 9)},
        {"starts on the last row of a small buffer", {0, 15, 10, 15, 5, 20}, 16, 16, rowRange(15, 0, 9)},
        {"cut by the left and right borders", {-20, 0, 40, 0, 10, 1}, 16, 16, rowRange(0, 0, 15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(c.width, c.height);
        canvas.fill(c.tri);
        canvas.expectIntact();
        const PixelSet got = canvas.covered();
        EXPECT_EQ(got, c.expected) << "got " << describe(got);
    }
}

TEST(Rasteriser, DrawsNothingForRejectedOrDegenerateTriangles)
{
    const struct {
        const char* name;
        Triangle2D tri;
    } cases[] = {
        {"all on one row", {0, 5, 3, 5, 9, 5}},
        {"collinear, slanted", {0, 0, 2, 2, 5, 5}},
        {"collinear, vertical", {3, 0, 3, 5, 3, 9}},
        {"two points equal", {1, 1, 1, 1, 8, 9}},
        {"wholly above row 0", {0, -5, 10, -3, 5, -0.001f}},
        // Its first row would be row 16 of a 16-row buffer: only the reject test keeps the
        // fill inside the buffer.
        {"top just below the last row", {0, 15.5f, 10, 16, 5, 30}},
        {"wholly left of column 0", {-9, 0, -0.5f, 3, -3, 12}},
        {"wholly right of the last column", {15.5f, 0, 30, 3, 17, 12}},
        {"thinner than a sample row", {0, 2.1f, 9, 2.9f, 4, 2.5f}},
        {"thinner than a sample column", {2.1f, 0, 2.9f, 9, 2.5f, 4}},
        {"zero size", {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(16, 16);
        canvas.fill(c.tri);
        canvas.expectIntact();
        EXPECT_TRUE(canvas.covered().empty()) << describe(canvas.covered());
    }
}

TEST(Rasteriser, PointOrderDoesNotMatter)
{
    const Triangle2D triangles[] = {
        {0.3f, 0.2f, 7.7f, 1.4f, 2.2f, 6.9f},
        {1.5f, 0.5f, 5.5f, 0.5f, 3.5f, 2.5f},  // two points share the top row
        {1, 1, 6, 8, 9, 8},                     // two points share the bottom row
        {-3.3f, 2, 20.5f, 7.25f, 4, 19},        // clipped on three sides
    };
    for (const Triangle2D& t : triangles) {
        const std::pair<float, float> points[3] = {{t.x0, t.y0}, {t.x1, t.y1}, {t.x2, t.y2}};
        int order[3] = {0, 1, 2};
        Canvas first(16, 16);
        first.fill(t);
        ASSERT_FALSE(first.covered().empty());
        do {
            const auto& a = points[order[0]];
            const auto& b = points[order[1]];
            const auto& c = points[order[2]];
            Canvas canvas(16, 16);
            canvas.fill({a.first, a.second, b.first, b.second, c.first, c.second});
            EXPECT_EQ(canvas.covered(), first.covered())
                << "order " << order[0] << order[1] << order[2] << " of (" << t.x0 << "," << t.y0 << ")";
        } while (std::next_permutation(order, order + 3));
    }
}

TEST(Rasteriser, TriangleBeyondEveryBorderFillsTheWholeBuffer)
{
    const Triangle2D beyond[] = {{-50, -10, 300, -20, -30, 400}, {-3e9f, -3e9f, 3e9f, -3e9f, 0, 3e9f}};
    for (const Triangle2D& t : beyond) {
        Canvas canvas(37, 23);
        canvas.fill(t);
        canvas.expectIntact();
        EXPECT_EQ(canvas.covered().size(), std::size_t(37 * 23));
    }
}

// Coverage counts of a set of triangles, each filled into its own cleared buffer.
std::vector<int> coverageCounts(const std::vector<Triangle2D>& triangles, int width, int height)
{
    std::vector<int> counts(std::size_t(width) * height, 0);
    std::vector<Pixel> buffer(counts.size());
    for (const Triangle2D& t : triangles) {
        std::fill(buffer.begin(), buffer.end(), 0);
        fillTriangle(t, fillColour, buffer.data(), width, height);
        for (std::size_t i = 0; i < buffer.size(); ++i)
            counts[i] += buffer[i] == fillColour;
    }
    return counts;
}

void expectEachPixelOnce(const std::vector<int>& counts, int width, const std::string& what)
{
    for (std::size_t i = 0; i < counts.size(); ++i)
        ASSERT_EQ(counts[i], 1) << what << ": pixel (" << i % width << "," << i / width << ")";
}

TEST(Rasteriser, TrianglesSharingEdgesCoverEachPixelOnce)
{
    // A grid of jittered vertices reaching past the buffer on every side, each cell cut along
    // a random diagonal. Half the seeds snap the jitter to quarter pixels, so that vertices and
    // edges land exactly on sample points and rows. The jitter is small enough that no
    // triangle folds over (checked), so the union is the whole buffer, each pixel once.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        const int width = 20 + int(random() % 60), height = 20 + int(random() % 60);
        const int cells = 4 + int(random() % 10);
        const float cellW = (width + 20.0f) / cells, cellH = (height + 20.0f) / cells;
        const bool snap = seed % 2 == 0;
        std::uniform_real_distribution<float> jitter(-0.2f, 0.2f);
        std::vector<std::pair<float, float>> grid;
        for (int j = 0; j <= cells; ++j)
            for (int i = 0; i <= cells; ++i) {
                float x = -10 + i * cellW, y = -10 + j * cellH;
                if (i > 0 && i < cells)
                    x += jitter(random) * cellW;
                if (j > 0 && j < cells)
                    y += jitter(random) * cellH;
                if (snap) {
                    x = std::round(x * 4) / 4;
                    y = std::round(y * 4) / 4;
                }
                grid.push_back({x, y});
            }
        std::vector<Triangle2D> triangles;
        auto add = [&](std::pair<float, float> a, std::pair<float, float> b, std::pair<float, float> c) {
            const float turn =
                (b.first - a.first) * (c.second - a.second) - (b.second - a.second) * (c.first - a.first);
            ASSERT_GT(turn, 0) << "folded triangle in the fixture";
            triangles.push_back({a.first, a.second, b.first, b.second, c.first, c.second});
        };
        auto corner = [&](int i, int j) { return grid[std::size_t(j) * (cells + 1) + i]; };
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i) {
                const auto a = corner(i, j), b = corner(i + 1, j), c = corner(i, j + 1), d = corner(i + 1, j + 1);
                if (random() % 2) {
                    add(a, b, d);
                    add(a, d, c);
                } else {
                    add(a, b, c);
                    add(b, d, c);
                }
            }
        expectEachPixelOnce(coverageCounts(triangles, width, height), width, "seed " + std::to_string(seed));
    }
}

TEST(Rasteriser, HugeTrianglesSharingAnEdgeCoverEachPixelOnce)
{
    // Both are clipped before filling; their common diagonal must still meet without a gap.
    const float far = 1e12f;
    const std::vector<Triangle2D> halves = {{-far, -far, far, -far, far, far}, {-far, -far, far, far, -far, far}};
    expectEachPixelOnce(coverageCounts(halves, 31, 29), 31, "square split along x = y");
    const std::vector<Triangle2D> fan = {{5.5f, 7.25f, -3e30f, -1e30f, 2e31f, -2e30f},
                                         {5.5f, 7.25f, 2e31f, -2e30f, 1e9f, 4e9f},
                                         {5.5f, 7.25f, 1e9f, 4e9f, -3e30f, -1e30f}};
    expectEachPixelOnce(coverageCounts(fan, 31, 29), 31, "fan around an inner point");
}

TEST(Rasteriser, NonFiniteOrHugeCoordinatesStayInsideTheBuffer)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float max = std::numeric_limits<float>::max();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const struct {
        const char* name;
        Triangle2D tri;
        bool drawsSomething;
    } cases[] = {
        {"NaN x", {nan, 0, 10, 0, 0, 10}, false},
        {"NaN y", {0, nan, 10, 0, 0, 10}, false},
        {"+inf", {0, 0, inf, 5, 0, 10}, false},
        {"-inf", {0, 0, 10, 5, 0, -inf}, false},
        {"all infinite", {-inf, -inf, inf, -inf, 0, inf}, false},
        {"largest floats", {-max, -max, max, -max, 0, max}, true},
        {"huge apex above", {0, -3e9f, 10, 5, 0, 10}, true},
        {"huge far right", {0, 0, 3e9f, 5, 0, 10}, true},
        {"rows would overflow int offsets", {0, 2.1e9f, 10, 2.2e9f, 3, 2.3e9f}, false},
        {"just inside the exact range", {0, -1048576.0f, 10, 5, 0, 10}, true},
        {"just outside it", {0, -1048577.0f, 10, 5, 0, 10}, true},
        {"edge steeper than float range", {0, 0, 1, tiny, 0, 5}, true},
        {"edge steeper than float range, crossing a row", {0.5f, -tiny, 9, tiny, 3, 5}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(16, 16);
        canvas.fill(c.tri);
        canvas.expectIntact();
        EXPECT_EQ(!canvas.covered().empty(), c.drawsSomething);
    }
}

TEST(Rasteriser, ArbitraryBitPatternsStayInsideTheBuffer)
{
    // Coordinates of every kind at once: any bit pattern (NaN, infinities, subnormals, huge),
    // values around the clipping limit, and ordinary ones. Run under AddressSanitizer by
    // test.sh, where a stray write would stop it.
    std::mt19937 random(9);
    auto coordinate = [&random]() -> float {
        switch (random() % 4) {
        case 0: {
            const std::uint32_t bits = std::uint32_t(random());
            float f;
            std::memcpy(&f, &bits, sizeof f);  // not bit_cast: the browser build's library lacks it
            return f;
        }
        case 1:
            return std::nextafter(1048576.0f, random() % 2 ? 0.0f : 3e6f) * (random() % 2 ? 1.0f : -1.0f);
        default:
            return float(int(random() % 80) - 20) + float(random() % 8) / 8;
        }
    };
    for (int trial = 0; trial < 300; ++trial) {
        Canvas canvas(int(random() % 40) + 1, int(random() % 40) + 1);
        canvas.fill({coordinate(), coordinate(), coordinate(), coordinate(), coordinate(), coordinate()});
        ASSERT_NO_FATAL_FAILURE(canvas.expectIntact()) << "trial " << trial;
    }
}

TEST(Rasteriser, HugeCoordinatesKeepTheShapeInsideTheBuffer)
{
    // The edge from (0, 0) to a point 4e9 away along the diagonal runs through the samples
    // (k, k); clipping must keep it there.
    Canvas canvas(16, 16);
    canvas.fill({0, 0, 4e9f, 4e9f, 0, 4e9f});
    PixelSet expected;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < y; ++x)
            expected.insert({x, y});
    EXPECT_EQ(canvas.covered(), expected) << describe(canvas.covered());
}

TEST(Rasteriser, EveryVariantFillsLikeThePlainOne)
{
    // Small, large, clipped and (a few, as they are slow) huge triangles at arbitrary
    // fractional coordinates.
    const FillVariant& plainFill = fillVariants().front();
    auto scaleOf = [](int trial) { return trial % 100 == 99 ? 3e6f : trial % 2 ? 300.0f : 12.0f; };
    for (const FillVariant& variant : vectorVariants(fillVariants())) {
        SCOPED_TRACE(cpuLevelName(variant.level));
        std::mt19937 random(5);
        std::vector<Pixel> fast(97 * 83), plain;
        for (Pixel& p : fast)
            p = Pixel(random());
        plain = fast;
        for (int trial = 0; trial < 20000; ++trial) {
            std::uniform_real_distribution<float> around(-scaleOf(trial), scaleOf(trial));
            const float cx = float(random() % 97), cy = float(random() % 83);
            const Triangle2D t = {cx + around(random), cy + around(random), cx + around(random),
                                  cy + around(random), cx + around(random), cy + around(random)};
            const Pixel colour = Pixel(random());
            variant.fillTriangle(t, colour, fast.data(), 97, 83);
            plainFill.fillTriangle(t, colour, plain.data(), 97, 83);
            if (fast == plain)
                continue;
            for (std::size_t i = 0; i < fast.size(); ++i)
                ASSERT_EQ(fast[i], plain[i]) << "trial " << trial << ", pixel (" << i % 97 << "," << i / 97 << ")";
        }
    }
}

}  // namespace

// stepEdge against the walk it stands for, one float addition a row: every kind of run a
// walk can meet (ties to even, crossings of a power of two either way, of zero, subnormals,
// slopes too small to move x, overflow to infinity, NaN).
TEST(Rasteriser, SteppingOverHiddenRowsGivesTheVeryXOfAWalkThroughThem)
{
    std::mt19937 random(99);
    auto real = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    auto whole = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int t = 0; t < 60000; ++t) {
        float x = 0, slope = 0;
        switch (t % 6) {
        case 0: {  // a slope of an odd number of half ulps of x: each sum a tie
            const int e = whole(-10, 20);
            const double ulp = std::ldexp(1.0, e - 23);
            x = float(std::round(std::ldexp(real(1, 2), e) / ulp) * ulp * (whole(0, 1) ? 1 : -1));
            slope = float((whole(0, 7) + 0.5) * ulp * (whole(0, 1) ? 1 : -1));
            break;
        }
        case 1: x = float(real(-100, 100)), slope = float(real(-1, 1)); break;  // through zero
        case 2: x = float(real(-1e6, 1e6)), slope = float(std::ldexp(real(-1, 1), whole(-40, -10))); break;
        case 3: x = float(std::ldexp(real(-1, 1), -130)), slope = float(std::ldexp(real(-1, 1), -140)); break;
        case 4: x = float(real(-3e38, 3e38)), slope = float(real(-3e36, 3e36)); break;
        default: x = float(real(-1048576, 1048576)), slope = float(std::ldexp(real(-1, 1), whole(-12, 21)));
        }
        const int steps = whole(0, t % 100 == 0 ? 300000 : 3000);
        float walked = x;
        for (int i = 0; i < steps; ++i)
            walked = walked + slope;
        const float stepped = stepEdge(x, slope, steps);
        ASSERT_TRUE(stepped == walked || (std::isnan(stepped) && std::isnan(walked)))
            << std::hexfloat << "x " << x << ", slope " << slope << ", " << steps << " steps: walked to " << walked
            << ", stepped to " << stepped;
    }
    const float inf = std::numeric_limits<float>::infinity();
    for (const float x : {0.0f, 1.0f, inf, -inf})
        for (const float slope : {inf, -inf, 0.0f, 1.0f, std::numeric_limits<float>::quiet_NaN()}) {
            float walked = x;
            for (int i = 0; i < 10; ++i)
                walked = walked + slope;
            const float stepped = stepEdge(x, slope, 10);
            EXPECT_TRUE(stepped == walked || (std::isnan(stepped) && std::isnan(walked))) << x << " " << slope;
        }
}
