// Font::drawGlyph and Font::drawString: the blend, the positions, the pen and the fallbacks.
#include <gtest/gtest.h>

#include <algorithm>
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
        font.drawGlyph(target.data(), 0.0f, 0.0f, 1, c.alpha);
        const Pixel expected = 0xA5000000u | Pixel(c.after) << 16 | Pixel(c.after) << 8 | Pixel(c.after);
        EXPECT_EQ(pixel(0, 0), expected) << "coverage " << c.coverage << ", alpha " << c.alpha
                                         << ", byte " << c.before;
    }
}

TEST_F(DrawTest, BlendsTheThreeBytesIndependently)
{
    pixel(0, 0) = 0x7F00C864u;  // fourth 0x7F, red 0, green 200, blue 100
    font.drawGlyph(target.data(), 0.0f, 0.0f, 1, 255);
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
        font.drawGlyph(target.data(), c.x, c.y, 1, 255);
        SCOPED_TRACE(testing::Message() << "x " << c.x << ", y " << c.y);
        // Column 0 of '!' is full coverage, columns 1 and 2 empty padding, column 3 half.
        const std::vector<std::pair<int, int>> expected = {{c.column, c.row}, {c.column + 3, c.row}};
        EXPECT_EQ(changed(), expected);
        EXPECT_EQ(pixel(c.column + 3, c.row), 0x7F7F7Fu);
    }
}

TEST_F(DrawTest, AStringStartsOnTheBaselineAndAdvancesByEachCellIncrement)
{
    font.drawString(target.data(), "\"!\"", 100.0f, 50.5f, 255);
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
    font.drawString(reference.data(), " !", 10.0f, 20.0f, 255);
    for (const char* text : {"\xE9!", "\x0A!", "\x7F!", "\x80!", "\xFF!", "#!"}) {
        std::fill(target.begin(), target.end(), 0);
        font.drawString(target.data(), text, 10.0f, 20.0f, 255);
        EXPECT_EQ(target, reference) << "byte " << int(static_cast<unsigned char>(text[0]));
    }
}

TEST_F(DrawTest, AnEmptyStringDrawsNothing)
{
    font.drawString(target.data(), "", 10.0f, 20.0f, 255);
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
    font.drawString(target.data(), "abc", 0.0f, 4.0f, 255);
    EXPECT_TRUE(std::all_of(target.begin(), target.end(), [](Pixel p) { return p == 0; }));
}

}  // namespace
