// Font::drawGlyph and Font::drawString: the blend, the positions, the pen, the fallbacks and
// the clipping to the band.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/support/glyph_fixtures.h"
#include "text/font.h"

namespace {

constexpr int stride = 640;

// '!' is one pixel of full coverage in a pitch of 4 whose last padding byte holds coverage
// too; '"' is 2x3 (drawn 4 wide, padding full) with its box 20 above the baseline and 3 right
// of the pen; '#' cannot be rendered. The space moves the pen by 6.
class DrawTest : public ::testing::Test {
protected:
    Font font;
    std::vector<Pixel> target = std::vector<Pixel>(stride * 64, 0);

    void SetUp() override
    {
        FakeGlyphSource source;
        source.others = {.blackBoxX = 3, .blackBoxY = 3, .cellIncX = 4};
        source.glyphs[' '] = {.blackBoxX = 2, .blackBoxY = 2, .cellIncX = 6};
        source.glyphs['!'] = {.blackBoxX = 1, .blackBoxY = 1, .cellIncX = 2, .bytes = {64, 0, 0, 32}};
        source.glyphs['"'] = {.blackBoxX = 2, .blackBoxY = 3, .originX = 3, .originY = 20, .cellIncX = 9};
        source.glyphs['#'] = {.blackBoxX = 3, .blackBoxY = 3, .cellIncX = 5, .failure = FakeGlyph::atSize};
        font.build(source, 32, 256);
    }

    TextBand band() { return {target.data(), stride, 64}; }
    Pixel& pixel(int x, int y) { return target[y * stride + x]; }
    std::vector<std::pair<int, int>> changed() const
    {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < int(target.size()); ++i)
            if (target[i] != 0)
                out.push_back({i % stride, i / stride});
        return out;
    }
};

TEST_F(DrawTest, BlendsEachColourByteTowardWhiteAndKeepsTheFourthByte)
{
    struct Case {
        int coverage;
        int alpha;
        int before;
        int after;
    };
    const Case cases[] = {
        {0, 255, 100, 100},    // g = 0
        {255, 0, 100, 100},    // g = 0
        {255, 255, 0, 254},    // g = 254
        {255, 255, 100, 254},
        {255, 255, 128, 255},
        {255, 255, 255, 255},
        {128, 255, 0, 127},    // g = 127
        {128, 255, 200, 227},
        {255, 256, 100, 100},  // only the low 8 bits of alpha count
        {255, 511, 0, 254},
        {255, -1, 0, 254},
    };
    const Glyph& g = font.glyphs[1];
    for (const Case& c : cases) {
        font.atlas[g.atlasY * font.atlasSize + g.atlasX] = std::uint8_t(c.coverage);
        const Pixel before = 0xA5000000u | Pixel(c.before) << 16 | Pixel(c.before) << 8 | Pixel(c.before);
        pixel(0, 0) = before;
        font.drawGlyph(band(), 0.0f, 0.0f, 1, c.alpha);
        const Pixel expected = 0xA5000000u | Pixel(c.after) << 16 | Pixel(c.after) << 8 | Pixel(c.after);
        EXPECT_EQ(pixel(0, 0), expected) << "coverage " << c.coverage << ", alpha " << c.alpha
                                         << ", byte " << c.before;
    }
}

TEST_F(DrawTest, BlendsTheThreeBytesIndependently)
{
    pixel(0, 0) = 0x7F00C864u;  // fourth 0x7F, red 0, green 200, blue 100
    font.drawGlyph(band(), 0.0f, 0.0f, 1, 255);
    EXPECT_EQ(pixel(0, 0), 0x7FFEFFFEu);
}

TEST_F(DrawTest, PlacesTheBoxAtTheCeilingOfBothCoordinatesAndDrawsThePadding)
{
    struct Case {
        float x;
        float y;
        int column;
        int row;
    };
    const Case cases[] = {{10.2f, 3.0f, 11, 3}, {-0.5f, -0.5f, 0, 0}, {5.0f, 2.01f, 5, 3}, {7.999f, 0.0f, 8, 0}};
    for (const Case& c : cases) {
        std::fill(target.begin(), target.end(), 0);
        font.drawGlyph(band(), c.x, c.y, 1, 255);
        SCOPED_TRACE(testing::Message() << "x " << c.x << ", y " << c.y);
        // Column 0 of '!' is full coverage, columns 1 and 2 empty padding, column 3 half.
        const std::vector<std::pair<int, int>> expected = {{c.column, c.row}, {c.column + 3, c.row}};
        EXPECT_EQ(changed(), expected);
        EXPECT_EQ(pixel(c.column + 3, c.row), 0x7F7F7Fu);
    }
}

TEST_F(DrawTest, AStringStartsOnTheBaselineAndAdvancesByEachCellIncrement)
{
    font.drawString(band(), "\"!\"", 100.0f, 50.5f, 255);
    // '"': top row at ceil(50.5 - 20) = 31, first column 100 + 3; '!' at pen 109, top row 51;
    // the second '"' at pen 111, column 114.
    std::vector<std::pair<int, int>> expected;
    for (int row = 31; row < 34; ++row)
        for (int column : {103, 104, 105, 106, 114, 115, 116, 117})
            expected.push_back({column, row});
    expected.push_back({109, 51});
    expected.push_back({112, 51});
    std::sort(expected.begin(), expected.end(),
              [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    EXPECT_EQ(changed(), expected);
}

TEST_F(DrawTest, BytesOutsideThePrintableRangeAndUnplacedGlyphsDrawAsTheSpace)
{
    // Each string must give the picture of " !": the space draws nothing and moves the pen by
    // its own 6, whatever the byte's glyph would have done.
    std::vector<Pixel> reference(target.size(), 0);
    font.drawString({reference.data(), stride, 64}, " !", 10.0f, 20.0f, 255);
    for (const char* text : {"\xE9!", "\x0A!", "\x7F!", "\x80!", "\xFF!", "#!"}) {
        std::fill(target.begin(), target.end(), 0);
        font.drawString(band(), text, 10.0f, 20.0f, 255);
        EXPECT_EQ(target, reference) << "byte " << int(static_cast<unsigned char>(text[0]));
    }
}

TEST_F(DrawTest, AnEmptyStringDrawsNothing)
{
    font.drawString(band(), "", 10.0f, 20.0f, 255);
    EXPECT_TRUE(changed().empty());
}

TEST(DrawWithoutRoom, AnAtlasWithNoRoomEvenForTheSpaceDrawsNothing)
{
    FakeGlyphSource source;
    source.others = {.blackBoxX = 3, .blackBoxY = 3, .cellIncX = 4};
    Font font;
    font.build(source, 32, 2);
    ASSERT_EQ(font.glyphs[0].placed, 0);
    std::vector<Pixel> target(stride * 8, 0);
    font.drawString({target.data(), stride, 8}, "abc", 0.0f, 4.0f, 255);
    EXPECT_TRUE(std::all_of(target.begin(), target.end(), [](Pixel p) { return p == 0; }));
}

// A canvas of 640-pixel rows around a small band, every pixel of it a different colour, and
// one glyph whose 8 x 5 box (padding included) has a different coverage at every pixel.
class ClipTest : public ::testing::Test {
protected:
    static constexpr int rows = 40;
    static constexpr int bandX = 20, bandY = 10;
    Font font;
    std::vector<Pixel> canvas = fresh();

    void SetUp() override
    {
        FakeGlyph g{.blackBoxX = 6, .blackBoxY = 5, .cellIncX = 9};
        for (int i = 0; i < 8 * 5; ++i)
            g.bytes.push_back(std::uint8_t(1 + i * 63 / 39));
        FakeGlyphSource source;
        source.others = g;
        source.glyphs[' '] = {.cellIncX = 4};
        font.build(source, 32, 64);
        ASSERT_EQ(font.glyphs[1].placed, 1);
    }

    static std::vector<Pixel> fresh()
    {
        std::vector<Pixel> out(std::size_t(stride) * rows);
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = Pixel(i * 2654435761u);
        return out;
    }
    TextBand bandOf(std::vector<Pixel>& pixels, int width, int height)
    {
        return {pixels.data() + bandY * stride + bandX, width, height};
    }

    static std::string hex(Pixel p)
    {
        char text[11];
        std::snprintf(text, sizeof text, "0x%08X", unsigned(p));
        return text;
    }
    // Where the two pictures first differ, or "" when they do not.
    static std::string firstDifference(const std::vector<Pixel>& got, const std::vector<Pixel>& want)
    {
        for (std::size_t i = 0; i < got.size(); ++i)
            if (got[i] != want[i])
                return hex(got[i]) + " instead of " + hex(want[i]) + " at canvas column " + std::to_string(i % stride) +
                       ", row " + std::to_string(i / stride);
        return "";
    }
};

TEST_F(ClipTest, AGlyphAcrossAnEdgeOfTheBandKeepsItsPixelsInsideAndTouchesNothingOutside)
{
    struct Case {
        int width, height;  // of the band, at column 20, row 10 of the canvas
        float x, y;         // of the glyph, in the band
    };
    const Case cases[] = {
        {16, 12, 3, 3},       // inside: the whole glyph
        {16, 12, -2, 3},      // across the left edge
        {16, 12, 13, 3},      // across the right edge
        {16, 12, 3, -2},      // across the top
        {16, 12, 3, 10},      // across the bottom
        {16, 12, -4, -3},     // over the top-left corner
        {16, 12, 14, 9},      // over the bottom-right corner
        {16, 12, -1.5f, 8.2f},  // ceil: column -1, row 9
        {4, 3, -1, -1},       // a band smaller than the glyph: over all four edges
        {16, 12, -8, 3},      // the glyph's last column just left of the band
        {16, 12, 16, 3},      // its first column just right of it
        {16, 12, 3, -5},      // its last row just above
        {16, 12, 3, 12},      // its first row just below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "band " << c.width << "x" << c.height << ", glyph at " << c.x << ", "
                                        << c.y);
        // The same glyph drawn with the whole canvas as its band, where nothing of it is cut,
        // gives the pixels; of those only the ones inside the small band may change.
        std::vector<Pixel> whole = fresh();
        font.drawGlyph({whole.data(), stride, rows}, bandX + c.x, bandY + c.y, 1, 255);
        ASSERT_NE(whole, fresh()) << "the glyph must show on the whole canvas";
        std::vector<Pixel> want = fresh();
        for (int y = bandY; y < bandY + c.height; ++y)
            for (int x = bandX; x < bandX + c.width; ++x)
                want[y * stride + x] = whole[y * stride + x];

        canvas = fresh();
        font.drawGlyph(bandOf(canvas, c.width, c.height), c.x, c.y, 1, 255);
        EXPECT_EQ(firstDifference(canvas, want), "");
    }
}

TEST_F(ClipTest, AStringRunningPastTheRightEdgeStopsThereAndDoesNotGoOnInTheNextRow)
{
    // Four glyphs 9 apart from column 3 of a 16-wide band: the second crosses its right
    // edge, the third and fourth start past it.
    std::vector<Pixel> whole = fresh();
    font.drawString({whole.data(), stride, rows}, "aaaa", bandX + 3.0f, bandY + 4.0f, 255);
    std::vector<Pixel> want = fresh();
    for (int y = bandY; y < bandY + 12; ++y)
        for (int x = bandX; x < bandX + 16; ++x)
            want[y * stride + x] = whole[y * stride + x];
    font.drawString(bandOf(canvas, 16, 12), "aaaa", 3.0f, 4.0f, 255);
    EXPECT_EQ(firstDifference(canvas, want), "");
}

TEST_F(ClipTest, AGlyphOrBandThatLeavesNothingToDrawDrawsNothing)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int width, height;
        float x, y;
    };
    const Case cases[] = {
        {0, 12, 3, 3}, {16, 0, 3, 3}, {-16, 12, 3, 3}, {16, -12, 3, 3},  // no band at all
        {16, 12, 1e9f, 3}, {16, 12, -1e9f, 3}, {16, 12, 3, 1e9f}, {16, 12, 3, -1e9f},
        {16, 12, 3e38f, 3e38f}, {16, 12, -3e38f, -3e38f}, {16, 12, inf, 3}, {16, 12, 3, -inf},
        {16, 12, nan, 3}, {16, 12, 3, nan},
        {16, 12, 2147483520.0f, 3}, {16, 12, -2147483648.0f, 3},  // the int range's edges
    };
    for (const Case& c : cases) {
        canvas = fresh();
        font.drawGlyph(bandOf(canvas, c.width, c.height), c.x, c.y, 1, 255);
        font.drawString(bandOf(canvas, c.width, c.height), "aa", c.x, c.y, 255);
        EXPECT_EQ(firstDifference(canvas, fresh()), "")
            << "band " << c.width << "x" << c.height << ", at " << c.x << ", " << c.y;
    }
}

TEST_F(ClipTest, ABandWiderThanTheRowEndsWithTheRow)
{
    font.drawGlyph({canvas.data(), 1000, rows}, 636.0f, 3.0f, 1, 255);
    const std::vector<Pixel> untouched = fresh();
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < 636; ++x)
            ASSERT_EQ(canvas[y * stride + x], untouched[y * stride + x]) << "column " << x << ", row " << y;
    EXPECT_NE(canvas[3 * stride + 636], untouched[3 * stride + 636]);
}

// The atlas filled with full coverage, so that whatever a glyph reads shows.
TEST_F(ClipTest, AGlyphWhoseBoxLeavesTheAtlasOrThatIsNotPlacedIsSkipped)
{
    std::memset(font.atlas, 255, std::size_t(font.atlasSize) * std::size_t(font.atlasSize));
    const int size = font.atlasSize;
    struct Case {
        const char* what;
        std::int32_t atlasX, atlasY, blackBoxY;
        std::uint32_t pitch;
        std::uint8_t placed;
        bool drawn;
    };
    const Case cases[] = {
        {"at the atlas's last column and row", size - 8, size - 5, 5, 8, 1, true},
        {"one column past the right", size - 7, 0, 5, 8, 1, false},
        {"one row past the bottom", 0, size - 4, 5, 8, 1, false},
        {"left of the atlas", -1, 0, 5, 8, 1, false},
        {"above the atlas", 0, -1, 5, 8, 1, false},
        {"taller than the atlas", 0, 0, size + 1, 8, 1, false},
        {"of negative height", 0, 0, -1, 8, 1, false},
        {"as wide as the 32-bit range", 0, 0, 5, 0xFFFFFFFCu, 1, false},
        {"not placed", 0, 0, 5, 8, 0, false},
    };
    for (const Case& c : cases) {
        Glyph& g = font.glyphs[1];
        g.atlasX = c.atlasX;
        g.atlasY = c.atlasY;
        g.blackBoxY = c.blackBoxY;
        g.pitch = c.pitch;
        g.placed = c.placed;
        canvas = fresh();
        font.drawGlyph(bandOf(canvas, 16, 12), 3.0f, 3.0f, 1, 255);
        EXPECT_EQ(canvas != fresh(), c.drawn) << c.what;
    }
    canvas = fresh();
    for (const int index : {-1, Font::glyphCount, 1000, std::numeric_limits<int>::min()})
        font.drawGlyph(bandOf(canvas, 16, 12), 3.0f, 3.0f, index, 255);
    EXPECT_EQ(firstDifference(canvas, fresh()), "") << "glyph indices outside 0..94";
}

}  // namespace
