// The warp scene: the grid, sampling with wrap and ties to even, the feedback blend.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "base/trig.h"
#include "effects/warp_scene.h"
#include "tests/support/variants.h"

namespace {

// A texture whose every texel survives the blend into a black window (which keeps a
// quarter of each byte): blue and green carry the column, red and green the row.
Pixel codedTexel(int column, int row)
{
    // Blue keeps column % 64 in multiples of 4, so a quarter of it is exact. Green packs column /
    // 64 (0..3) in its two low quarter-bits and row / 64 above them. Example: column 130, row 200
    // gives blue 8, green (2 + 4*3)*4 = 56 and red 32.
    const Pixel blue = Pixel(column % 64) * 4;
    const Pixel green = Pixel(column / 64 + 4 * (row / 64)) * 4;
    const Pixel red = Pixel(row % 64) * 4;
    return red << 16 | green << 8 | blue;
}

struct Sample {
    int column, row;
};

// Which texel a pixel of a window that was black shows after one blend.
Sample decode(Pixel p)
{
    // Undoes codedTexel on a pixel that holds a quarter of a texel. With the example's bytes
    // quartered (blue 2, green 14, red 8), column = 2 + 64*(14 & 3) = 130 and row = 8 + 64*(14 >>
    // 2) = 200.
    const int blue = int(p & 0xFF), green = int((p >> 8) & 0xFF), red = int((p >> 16) & 0xFF);
    return {blue + 64 * (green & 3), red + 64 * (green >> 2)};
}

// Each test gets a 256x256 coded texture and a black 256x256 window, both row-major with 256
// pixels a row.
class Warp : public ::testing::Test {
protected:
    std::vector<Pixel> texture = std::vector<Pixel>(256 * 256);
    std::vector<Pixel> window = std::vector<Pixel>(256 * 256, 0);

    void SetUp() override
    {
        for (int row = 0; row < 256; ++row)
            for (int column = 0; column < 256; ++column)
                texture[std::size_t(row) * 256 + column] = codedTexel(column, row);
        // The scene samples through the global warpTexture, so it must point at this test's
        // texture; TearDown clears it so it never outlives the vector.
        warpTexture = texture.data();
    }
    void TearDown() override { warpTexture = nullptr; }

    Pixel& at(int x, int y) { return window[std::size_t(y) * 256 + x]; }
};

TEST_F(Warp, GridAtTimeZero)
{
    // At t = 0 every time-driven term takes its rest value, which makes the expected points easy
    // to write by hand.
    computeWarpGrid(0.0f);
    // Phase step per grid index in the wobble terms below; the bit-for-bit test uses the same
    // value as a float.
    const double s = 0.18964684;
    const struct {
        int i, j;
        double u, v;
    } cases[] = {
        // zoom 0.9, no rotation, drift (0, 64): u = 0.9 P + 128, v = 0.9 (Q + 64) + 128, with
        // P = x0 + 15 sin(s j) and Q = y0 + 15 cos(s i)
        {0, 0, 0.9 * -127 + 128, 0.9 * (-112 + 64) + 128},
        {1, 0, 0.9 * (-127 + 7.96875) + 128, 0.9 * (-127 + 15 * std::cos(s) + 64) + 128},
        {0, 1, 0.9 * (-127 + 15 * std::sin(s)) + 128, 0.9 * (-127 + 7.96875 + 15 + 64) + 128},
        {32, 32, 0.9 * (128 + 15 * std::sin(32 * s)) + 128, 0.9 * (128 + 15 * std::cos(32 * s) + 64) + 128},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(warpGrid[c.i][c.j].u, c.u, 1e-4) << c.i << "," << c.j;
        EXPECT_NEAR(warpGrid[c.i][c.j].v, c.v, 1e-4) << c.i << "," << c.j;
    }
    // The first case spelled out: u = 0.9*-127 + 128 = 13.7, and v = 0.9*(-127 + 15 + 64) + 128 =
    // 84.8.
    EXPECT_NEAR(warpGrid[0][0].u, 13.7, 1e-4);
    EXPECT_NEAR(warpGrid[0][0].v, 84.8, 1e-4);
}

// Every grid point against the formula worked out here, bit for bit, with our correctly
// rounded sine and cosine, each its own call.
TEST_F(Warp, GridIsTheFormulaBitForBit)
{
    // The step is taken as a float and then widened, so the double carries exactly the float's
    // value. The float constants below are handled the same way.
    const double step = 0.18964684f;
    // Every seventh frame up to 2000, with t = frame / 60 * 0.25.
    for (int frame = 0; frame < 2000; frame += 7) {
        const float t = float(frame) / 60.0f * 0.25f;
        computeWarpGrid(t);
        const double zoom = 0.9f + 0.45f * sine(double(3.13f) * t);
        const double c = cosine(2.0 * t), s = sine(2.0 * t);
        const double driftX = 64.0 * sine(double(-1.03f) * t), driftY = 64.0 * cosine(double(0.91f) * t);
        for (int i = 0; i < warpGridSize; ++i) {
            for (int j = 0; j < warpGridSize; ++j) {
                // p and q are rounded to float before the rotation, and the rest is done in double
                // before the final rounding. ASSERT_EQ demands that the grid match that order of
                // roundings exactly.
                const float p = float(-127.0 + 7.96875 * i + 15.0 * sine(4.0 * t + step * j));
                const float q = float(-127.0 + 7.96875 * j + 15.0 * cosine(4.0 * t + step * i));
                const float u = float(zoom * (double(p) * c - double(q) * s + driftX) + 128.0);
                const float v = float(zoom * (double(p) * s + double(q) * c + driftY) + 128.0);
                ASSERT_EQ(warpGrid[i][j].u, u) << "t = " << t << ", point " << i << "," << j;
                ASSERT_EQ(warpGrid[i][j].v, v) << "t = " << t << ", point " << i << "," << j;
            }
        }
    }
}

// Traced examples: -1.5 rounds to -2, whose low 8 bits are 254; 1000 wraps to 1000 - 3*256 = 232;
// -257 wraps to 255; 255.5 rounds to 256, which wraps to 0.
TEST_F(Warp, CoordinatesRoundHalfToEvenAndWrapByTheirLowBits)
{
    const struct {
        float coordinate;
        int texel;
    } cases[] = {
        {-1.0f, 255}, {256.0f, 0},   {2.5f, 2},     {3.5f, 4},        {-0.5f, 0},    {-1.5f, 254},
        {255.5f, 0},  {254.5f, 254}, {2.4999998f, 2}, {2.5000002f, 3}, {-257.0f, 255}, {1000.0f, 232},
    };
    for (const auto& c : cases) {
        for (bool alongU : {true, false}) {
            // The coordinate not under test is held at 7 or 9, so each pixel also proves that the
            // other axis was left alone.
            const float u = alongU ? c.coordinate : 7.0f, v = alongU ? 9.0f : c.coordinate;
            // decode only reads a window that was black, so the window is cleared before each
            // draw.
            std::fill(window.begin(), window.end(), 0);
            // All four corners are equal, so every pixel of the 8x8 cell at (16, 24) must show one
            // texel.
            drawWarpCell(window.data(), 16, 24, {u, v, u, v, u, v, u, v});
            for (int y = 24; y < 32; ++y)
                for (int x = 16; x < 24; ++x) {
                    const Sample got = decode(at(x, y));
                    ASSERT_EQ(alongU ? got.column : got.row, c.texel)
                        << (alongU ? "u " : "v ") << c.coordinate << " at pixel " << x << "," << y;
                    ASSERT_EQ(alongU ? got.row : got.column, alongU ? 9 : 7);
                }
        }
    }
}

TEST_F(Warp, CellInterpolatesInEighthsFromItsTopLeftCorner)
{
    // u runs 0..4 across the cell (steps of half a texel: ties at 0.5, 1.5, 2.5, 3.5), v 0..8
    // down it, and the bottom-right corner pulls u up by 8 more.
    drawWarpCell(window.data(), 0, 0, {0, 0, 4, 0, 0, 8, 12, 8});
    // Corner order is uTL, vTL, uTR, vTR, uBL, vBL, uBR, vBR. Pixel (c, r) weighs the right
    // corners by c/8 and the bottom ones by r/8; with both left u values 0, u reduces to the
    // expression below.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const double u = (1 - c / 8.0) * 0 + c / 8.0 * ((1 - r / 8.0) * 4 + r / 8.0 * 12);
            const Sample got = decode(at(c, r));
            // std::nearbyint ties to even in the default rounding mode, matching the checks below:
            // pixel (5, 0) has u = 5/8*4 = 2.5 and must read column 2.
            EXPECT_EQ(got.column, int(std::nearbyint(u))) << "pixel " << c << "," << r << ", u " << u;
            EXPECT_EQ(got.row, r) << "pixel " << c << "," << r;
        }
    EXPECT_EQ(decode(at(1, 0)).column, 0);  // 0.5
    EXPECT_EQ(decode(at(3, 0)).column, 2);  // 1.5
    EXPECT_EQ(decode(at(5, 0)).column, 2);  // 2.5
    EXPECT_EQ(decode(at(7, 0)).column, 4);  // 3.5
    // Pixels just outside the cell stay zero, so the cell covers 8x8 pixels and writes nothing
    // else.
    EXPECT_EQ(at(8, 0), 0u) << "the cell is 8 pixels wide";
    EXPECT_EQ(at(0, 8), 0u) << "and 8 high";
}

TEST_F(Warp, FeedbackSettlesOnTheTexel)
{
    // Each sequence matches floor((3*window + texel)/4) per frame: 3*30 + 20 = 110, and /4 gives
    // 27. Rising from 10, (3*17 + 20)/4 = 17.75 floors back to 17, so that channel stops 3 short
    // of the texel.
    const struct {
        std::uint8_t start, texel;
        std::vector<int> sequence;
    } cases[] = {
        {30, 20, {27, 25, 23, 22, 21, 20, 20}},
        {10, 20, {12, 14, 15, 16, 17, 17}},
        {255, 0, {191, 143, 107, 80, 60, 45, 33, 24, 18, 13, 9, 6, 4, 3, 2, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << int(c.start) << " toward " << int(c.texel));
        std::fill(texture.begin(), texture.end(), Pixel(c.texel) * 0x010101);
        // The window's fourth byte 0xC4 must come through every blend unchanged, as the expected
        // value below requires.
        std::fill(window.begin(), window.end(), 0xC4000000 | Pixel(c.start) << 16 | Pixel(c.start) << 8 | c.start);
        for (std::size_t frame = 0; frame < c.sequence.size(); ++frame) {
            drawWarpCell(window.data(), 248, 248, {1, 2, 1, 2, 1, 2, 1, 2});
            const Pixel expected = 0xC4000000 | Pixel(c.sequence[frame]) * 0x010101;
            // Pixel (251, 253) lies inside the cell drawn at (248, 248).
            ASSERT_EQ(at(251, 253), expected) << "frame " << frame + 1;
        }
    }
    // The farthest a byte can be: 255 away, still in 17 frames.
    std::fill(texture.begin(), texture.end(), 0xFF00FF);
    // Red and blue climb from 0 toward 255 while green falls from 255 toward 0.
    std::fill(window.begin(), window.end(), 0x00FF00);
    Pixel previous = 0;
    for (int frame = 1; frame <= 20; ++frame) {
        previous = at(0, 0);
        drawWarpCell(window.data(), 0, 0, {1, 2, 1, 2, 1, 2, 1, 2});
        // Frame 17 still changes the pixel; from frame 18 on it must hold still.
        if (frame == 17) {
            EXPECT_NE(at(0, 0), previous);
        } else if (frame > 17) {
            EXPECT_EQ(at(0, 0), previous) << "frame " << frame;
        }
    }
}

TEST_F(Warp, WholeFrameKeepsTheFourthByteAndWritesEveryPixel)
{
    for (std::size_t i = 0; i < window.size(); ++i)
        window[i] = Pixel(i * 2654435761u) & 0xFF000000u;
    const std::vector<Pixel> before = window;
    computeWarpGrid(3.7f);
    drawWarpCells(window.data());
    int unchanged = 0;
    for (std::size_t i = 0; i < window.size(); ++i) {
        // The fourth byte survives the whole-frame draw at every pixel.
        ASSERT_EQ(window[i] & 0xFF000000u, before[i]) << "pixel " << i;
        // codedTexel is zero only at (0, 0); any other texel has a byte of at least 4, whose
        // quarter changes the pixel.
        unchanged += window[i] == before[i];
    }
    // Only texel (0, 0) is black; a handful of pixels may land on it, not more.
    EXPECT_LT(unchanged, 64);
}

// Grid values as they come, exact halves (ties) and, if asked for, now and then values so
// close to 0 that the vectorised forms must take their slower exact path.
float randomCoordinate(std::mt19937& random, bool nearZero = true)
{
    // Of every 16 draws, one is scaled toward zero (or kept as is when nearZero is false), one is
    // exactly 0, and four are rounded to sixteenths, so whole and half values such as k + 0.5 come
    // up; the rest are raw.
    std::uniform_real_distribution<float> coordinate(-700.0f, 700.0f);
    const float value = coordinate(random);
    switch (random() % 16) {
    case 0:
        return nearZero ? value * 1e-7f : value;
    case 1:
        return 0.0f;
    case 2:
    case 3:
    case 4:
    case 5:
        return std::round(value * 16) / 16;
    default:
        return value;
    }
}

TEST_F(Warp, EveryVariantDrawsCellsLikeTheReference)
{
    std::mt19937 random(11);
    for (Pixel& t : texture)
        t = Pixel(random());
    // Cells are 8 rows high, so row 8 checks that no variant writes below its cell.
    std::vector<Pixel> start(256 * 9);  // one row of cells and a row below it that must stay
    for (Pixel& p : start)
        p = Pixel(random());
    for (const WarpDrawVariant& variant : vectorVariants(warpDrawVariants())) {
        SCOPED_TRACE(cpuLevelName(variant.level));
        for (int trial = 0; trial < 2000; ++trial) {
            CellCorners k;
            // Fills the eight corner floats, uTL through vBR, in member order.
            for (float* value = &k.uTL; value <= &k.vBR; ++value)
                *value = randomCoordinate(random);
            std::vector<Pixel> fast = start, plain = start;
            // A cell-aligned column from 0 to 248.
            const int x = 8 * int(random() % 32);
            variant.drawCell(fast.data(), x, 0, k);
            reference::drawWarpCell(plain.data(), x, 0, k);
            // Comparing whole buffers first keeps the pixel-by-pixel loop for failures, where it
            // names the first pixel that differs.
            if (fast == plain)
                continue;
            for (std::size_t i = 0; i < fast.size(); ++i)
                ASSERT_EQ(fast[i], plain[i]) << "trial " << trial << ", pixel (" << i % 256 << "," << i / 256 << ")";
        }
    }
}

TEST_F(Warp, EveryVariantDrawsFramesLikeTheReference)
{
    std::mt19937 random(12);
    for (Pixel& t : texture)
        t = Pixel(random());
    for (const WarpDrawVariant& variant : vectorVariants(warpDrawVariants())) {
        SCOPED_TRACE(cpuLevelName(variant.level));
        for (int frame = 0; frame < 30; ++frame) {
            // One frame in three uses a real grid. The others fill the grid with random points,
            // alternating whether near-zero values may appear.
            if (frame % 3 == 0) {
                computeWarpGrid(float(frame) * 1.37f);
            } else {
                const bool nearZero = frame % 3 == 1;
                for (auto& column : warpGrid)
                    for (WarpPoint& point : column)
                        point = {randomCoordinate(random, nearZero), randomCoordinate(random, nearZero)};
            }
            // Both buffers start from the same random pixels, so the blend is tested against a
            // window that is not black.
            std::vector<Pixel> fast(256 * 256), plain;
            for (Pixel& p : fast)
                p = Pixel(random());
            plain = fast;
            variant.drawCells(fast.data());
            // Cell (i, j) spans grid points i..i+1 across and j..j+1 down and is drawn at pixel
            // (8i, 8j); 32 cells a side cover the 256-pixel window.
            for (int j = 0; j < 32; ++j) {
                for (int i = 0; i < 32; ++i) {
                    const WarpPoint &tl = warpGrid[i][j], &tr = warpGrid[i + 1][j];
                    const WarpPoint &bl = warpGrid[i][j + 1], &br = warpGrid[i + 1][j + 1];
                    reference::drawWarpCell(plain.data(), 8 * i, 8 * j,
                                          {tl.u, tl.v, tr.u, tr.v, bl.u, bl.v, br.u, br.v});
                }
            }
            if (fast == plain)
                continue;
            for (std::size_t i = 0; i < fast.size(); ++i)
                ASSERT_EQ(fast[i], plain[i]) << "frame " << frame << ", pixel (" << i % 256 << "," << i / 256 << ")";
        }
    }
}

}  // namespace
