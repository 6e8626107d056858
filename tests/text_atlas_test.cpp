// Font::build: the glyph fields, the space, the shelf packing and its limits, the levels.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/support/glyph_fixtures.h"
#include "text/font.h"

namespace {

// Maps a printable byte to its glyph slot: ' ' (32) is slot 0, '!' is slot 1 and '~' (126) is slot
// 94.
int slot(char c) { return c - 32; }

// Coverage byte of the atlas at (x, y).
int at(const Font& f, int x, int y) { return f.atlas[y * f.atlasSize + x]; }

TEST(FontAtlas, TakesEveryFieldFromTheSourceAndRaisesThePitchToAMultipleOfFour)
{
    struct Case {
        char code;
        std::uint32_t blackBoxX;
        std::uint32_t pitch;
    };
    // Pitch is blackBoxX rounded up to a multiple of four: 5 becomes 8 and 1 becomes 4, while 0, 4
    // and 8 stay as they are.
    const Case cases[] = {{'!', 5, 8}, {'"', 8, 8}, {'#', 0, 0}, {'$', 1, 4}, {'%', 4, 4}};
    FakeGlyphSource source;
    for (const Case& c : cases)
        source.glyphs[c.code] = {.blackBoxX = c.blackBoxX, .blackBoxY = 3, .originX = -2,
                                 .originY = 11, .cellIncX = -300};
    Font font;
    font.build(source, 32, 128);
    EXPECT_EQ(font.pixelHeight, 32);
    EXPECT_EQ(font.atlasSize, 128);
    for (const Case& c : cases) {
        const Glyph& g = font.glyphs[slot(c.code)];
        SCOPED_TRACE(c.code);
        EXPECT_EQ(g.blackBoxX, c.blackBoxX);
        EXPECT_EQ(g.pitch, c.pitch);
        EXPECT_EQ(g.blackBoxY, 3);
        EXPECT_EQ(g.originX, -2);
        EXPECT_EQ(g.originY, 11);
        EXPECT_EQ(g.cellIncX, -300) << "a 16-bit signed advance, widened";
        EXPECT_EQ(g.placed, 1);
        EXPECT_EQ(g.bitmap, nullptr) << "freed once packed";
    }
}

TEST(FontAtlas, PacksTheSpaceFirstAtTheOriginAsABlankBlock)
{
    FakeGlyphSource source;
    source.glyphs[' '] = {.blackBoxX = 5, .blackBoxY = 6, .cellIncX = 7, .level = 64};
    source.glyphs['!'] = {.blackBoxX = 4, .blackBoxY = 2, .level = 64};
    Font font;
    font.build(source, 32, 64);

    const Glyph& space = font.glyphs[0];
    ASSERT_EQ(space.placed, 1);
    EXPECT_EQ(space.atlasX, 0);
    EXPECT_EQ(space.atlasY, 0);
    EXPECT_EQ(space.pitch, 8u);
    EXPECT_EQ(space.cellIncX, 7);
    // The space's 5-wide box has pitch 8, so these 9 columns are its pitch plus one empty column,
    // and the 8 rows are the first shelf: the tallest glyph's 6 rows plus 2.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(at(font, x, y), 0) << "at (" << x << ", " << y << ")";
    EXPECT_EQ(font.glyphs[1].atlasX, 9) << "one empty column after the space";
    // Level 64 is full coverage, so the first byte of '!' at column 9 becomes 255.
    EXPECT_EQ(at(font, 9, 0), 255);
}

TEST(FontAtlas, AGlyphStaysOnItsShelfUpToTheLastColumnButOne)
{
    // After the space (pitch 4) the cursor is at 5; '!' has pitch 8: 5 + 8 + 1 = 14.
    struct Case {
        int atlasSize;
        int atlasX;
        int atlasY;
    };
    const Case cases[] = {{15, 5, 0}, {14, 0, 5}};  // 14 = atlasSize - 1 stays, one more opens a shelf
    for (const Case& c : cases) {
        FakeGlyphSource source;
        source.glyphs[' '] = {.blackBoxX = 4, .blackBoxY = 3};
        source.glyphs['!'] = {.blackBoxX = 8, .blackBoxY = 3};
        Font font;
        // With atlas 15 the limit is 14 = 5 + 8 + 1, so '!' stays at column 5; with atlas 14 it
        // moves to a new shelf at row 5, the space's 3 rows plus 2.
        font.build(source, 32, c.atlasSize);
        SCOPED_TRACE(c.atlasSize);
        const Glyph& g = font.glyphs[1];
        ASSERT_EQ(g.placed, 1);
        EXPECT_EQ(g.atlasX, c.atlasX);
        EXPECT_EQ(g.atlasY, c.atlasY);
    }
}

// Every glyph 8 wide, '!' 10 rows high and the rest 2: shelves of 12 rows holding four glyphs
// each (columns 0, 9, 18, 27) in an atlas of 40; the fifth shelf would start at row 48.
class ShelfTest : public ::testing::Test {
protected:
    FakeGlyphSource source;
    Font font;

    void SetUp() override
    {
        // Level 33 converts to 132, so a bitmap still holding 33 can be told apart from converted
        // bytes.
        source.others = {.blackBoxX = 8, .blackBoxY = 2, .level = 33};
        source.glyphs['!'] = {.blackBoxX = 8, .blackBoxY = 10, .level = 33};
        // Columns 0, 9, 18 and 27 fit because 27 + 8 + 1 = 36 ≤ 39; a fifth glyph at 36 would run
        // past that, so each shelf holds four.
        font.build(source, 32, 40);
    }
};

TEST_F(ShelfTest, ShelvesAreTheTallestGlyphPlusTwoRowsHigh)
{
    struct Case {
        int slot;
        int atlasX;
        int atlasY;
    };
    // Slots 4 and 8 begin the second and third shelves; slot 15 is the last glyph of the fourth
    // shelf at row 36, whose 2-row glyphs end at row 38, inside the 40-row atlas.
    const Case cases[] = {{0, 0, 0}, {1, 9, 0}, {3, 27, 0}, {4, 0, 12}, {5, 9, 12}, {8, 0, 24}, {15, 27, 36}};
    for (const Case& c : cases) {
        const Glyph& g = font.glyphs[c.slot];
        SCOPED_TRACE(c.slot);
        ASSERT_EQ(g.placed, 1);
        EXPECT_EQ(g.atlasX, c.atlasX);
        EXPECT_EQ(g.atlasY, c.atlasY);
    }
}

TEST_F(ShelfTest, OnceAGlyphFindsNoShelfNoLaterGlyphIsPlacedAndEachKeepsItsBitmap)
{
    // Slot 16 would need a fifth shelf at row 48, past the atlas, and every later slot stays
    // unplaced as well.
    for (int i = 16; i < Font::glyphCount; ++i) {
        const Glyph& g = font.glyphs[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(g.placed, 0);
        ASSERT_NE(g.bitmap, nullptr);
        EXPECT_EQ(g.bitmap[0], 33) << "kept as the source gave it, not converted";
        // Index 15 is the last byte of the 8 × 2 bitmap, so the whole buffer is left unconverted.
        EXPECT_EQ(g.bitmap[8 * 2 - 1], 33);
    }
}

TEST_F(ShelfTest, TheLastTwoColumnsAndTheRowsBelowTheGlyphsStayEmpty)
{
    for (int y = 0; y < 40; ++y) {
        // Columns 38 and 39 lie past every glyph's box and its empty column, since x + pitch may
        // reach at most atlasSize - 2.
        EXPECT_EQ(at(font, 38, y), 0);
        EXPECT_EQ(at(font, 39, y), 0);
    }
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(at(font, x, 14), 0) << "row 14 lies below every glyph of the second shelf";
}

TEST(FontAtlas, AGlyphWiderThanTheAtlasAllowsStaysUnplaced)
{
    // Atlas 20, glyphs of pitch 4: three a shelf (columns 0, 5, 10), shelves 4 rows apart.
    FakeGlyphSource source;
    source.others = {.blackBoxX = 4, .blackBoxY = 2, .level = 64};
    source.glyphs['!'] = {.blackBoxX = 19, .blackBoxY = 2, .level = 64};
    Font font;
    font.build(source, 32, 20);

    // '!' has pitch 20 against an allowed 18, so it fits neither after the space nor on the fresh
    // shelf at row 4 that it opens.
    EXPECT_EQ(font.glyphs[slot('!')].placed, 0) << "wider than atlasSize - 2";
    EXPECT_NE(font.glyphs[slot('!')].bitmap, nullptr);
    const Glyph& next = font.glyphs[slot('"')];
    EXPECT_EQ(next.placed, 1);
    EXPECT_EQ(next.atlasX, 0);
    EXPECT_EQ(next.atlasY, 4) << "the too-wide glyph still opened a shelf";
}

TEST(FontAtlas, AGlyphReachingBelowTheLastShelfStaysUnplacedAndShorterOnesStillGoThere)
{
    // Atlas 14: two glyphs a shelf (columns 0 and 5), shelves of 6 rows at 0, 6 and 12.
    // '$' would start on row 12 and end two rows below the atlas.
    FakeGlyphSource source;
    source.others = {.blackBoxX = 4, .blackBoxY = 2, .level = 64};
    source.glyphs['$'] = {.blackBoxX = 4, .blackBoxY = 4, .level = 64};
    Font font;
    // Shelves are 6 rows high ('$' is the tallest at 4, plus 2); two pitch-4 glyphs fit on a shelf
    // since 5 + 4 + 1 = 10 ≤ 13, but a third would reach 15.
    font.build(source, 32, 14);

    struct Case {
        char code;
        int placed;
        int atlasX;
        int atlasY;
    };
    // '$' would cover rows 12..15 of a 14-row atlas, yet '%' and '&' of height 2 still fill row
    // 12; '\'' would need a shelf at row 18 and is left out.
    const Case cases[] = {{'#', 1, 5, 6}, {'$', 0, 0, 0}, {'%', 1, 0, 12}, {'&', 1, 5, 12}, {'\'', 0, 0, 0}};
    for (const Case& c : cases) {
        const Glyph& g = font.glyphs[slot(c.code)];
        SCOPED_TRACE(c.code);
        ASSERT_EQ(g.placed, c.placed);
        if (c.placed) {
            EXPECT_EQ(g.atlasX, c.atlasX);
            EXPECT_EQ(g.atlasY, c.atlasY);
        } else {
            EXPECT_NE(g.bitmap, nullptr);
        }
    }
}

TEST(FontAtlas, TheSixtyFiveLevelsBecomeBytes)
{
    FakeGlyphSource source;
    source.glyphs['!'] = {.blackBoxX = 4, .blackBoxY = 2, .bytes = {0, 1, 63, 64, 2, 32, 65, 200}};
    Font font;
    font.build(source, 32, 64);
    const Glyph& g = font.glyphs[1];
    ASSERT_EQ(g.placed, 1);
    // Each level is multiplied by four and capped at 255: 1 gives 4, 63 gives 252, 32 gives 128,
    // and 64, 65 and 200 all give 255.
    const int expected[8] = {0, 4, 252, 255, 8, 128, 255, 255};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(at(font, g.atlasX + i % 4, g.atlasY + i / 4), expected[i]) << "byte " << i;
}

TEST(FontAtlas, AGlyphTheSourceCannotGiveIsEmptyUnplacedAndTakesNoRoom)
{
    // These are the three failure points in the fake source; each must leave the glyph zeroed
    // rather than holding the fields it was given.
    for (const auto failure : {FakeGlyph::atSize, FakeGlyph::atFetch, FakeGlyph::boxLargerThanBuffer}) {
        FakeGlyphSource source;
        source.others = {.blackBoxX = 4, .blackBoxY = 2, .cellIncX = 9};
        source.glyphs['!'] = {.blackBoxX = 8, .blackBoxY = 5, .originX = 3, .cellIncX = 12, .failure = failure};
        Font font;
        font.build(source, 32, 64);
        SCOPED_TRACE(int(failure));
        const Glyph& g = font.glyphs[1];
        EXPECT_EQ(g.placed, 0);
        EXPECT_EQ(g.bitmap, nullptr);
        EXPECT_EQ(g.blackBoxX, 0u);
        EXPECT_EQ(g.blackBoxY, 0);
        EXPECT_EQ(g.pitch, 0u);
        EXPECT_EQ(g.originX, 0);
        EXPECT_EQ(g.cellIncX, 0);
        // The space has pitch 4, so the cursor sits at 5 for the next glyph whether or not '!' was
        // packed.
        EXPECT_EQ(font.glyphs[2].atlasX, 5) << "'\"' goes where '!' would have gone";
    }
}

TEST(FontAtlas, RandomGlyphSetsStayInsideTheAtlasWithoutOverlapping)
{
    std::mt19937 random(20240407);
    for (int round = 0; round < 300; ++round) {
        FakeGlyphSource source;
        // Sizes from 0 include atlases too small even for the space; the extent bound is drawn per
        // round, so some rounds hold only tiny glyphs and others large ones.
        const int size = std::uniform_int_distribution<int>(0, 96)(random);
        std::uniform_int_distribution<int> extent(0, std::uniform_int_distribution<int>(1, 48)(random));
        for (int code = 32; code <= 126; ++code) {
            const bool fails = std::uniform_int_distribution<int>(0, 19)(random) == 0;
            source.glyphs[code] = {.blackBoxX = std::uint32_t(extent(random)),
                                   .blackBoxY = std::uint32_t(extent(random)), .level = 64,
                                   .failure = fails ? FakeGlyph::atSize : FakeGlyph::none};
        }
        Font font;
        font.build(source, 32, size);

        SCOPED_TRACE(testing::Message() << "round " << round << ", atlas " << size);
        // Each placed glyph's box and the empty column after it belong to that glyph alone;
        // every byte is full where a glyph other than the blank space lies, else zero.
        std::vector<int> owner(std::size_t(size) * size, -1);
        std::vector<std::uint8_t> expected(std::size_t(size) * size, 0);
        for (int i = 0; i < Font::glyphCount; ++i) {
            const Glyph& g = font.glyphs[i];
            const bool failed = source.glyphs[32 + i].failure != FakeGlyph::none;
            // The bitmap is gone exactly when the glyph was packed or could not be fetched; a
            // fetched glyph left unplaced keeps it.
            ASSERT_EQ(g.bitmap == nullptr, failed || g.placed) << "slot " << i;
            if (!g.placed)
                continue;
            // The box plus its empty column must end by atlasSize - 2, and its rows must fit
            // inside the atlas.
            ASSERT_LE(g.atlasX + int(g.pitch), size - 2) << "slot " << i;
            ASSERT_LE(g.atlasY + g.blackBoxY, size) << "slot " << i;
            for (int y = g.atlasY; y < g.atlasY + g.blackBoxY; ++y)
                for (int x = g.atlasX; x <= g.atlasX + int(g.pitch); ++x) {
                    ASSERT_EQ(owner[y * size + x], -1) << "slot " << i << " at (" << x << ", " << y << ")";
                    owner[y * size + x] = i;
                    // Slot 0, the space, is expected blank and so are the empty columns, so only
                    // the pitch-wide boxes of other glyphs are 255.
                    if (i > 0 && x < g.atlasX + int(g.pitch))
                        expected[y * size + x] = 255;
                }
        }
        for (int j = 0; j < size * size; ++j)
            ASSERT_EQ(font.atlas[j], expected[j]) << "at (" << j % size << ", " << j / size << ")";
    }
}

TEST(FontAtlas, ARebuildStartsAfresh)
{
    FakeGlyphSource wide;
    wide.others = {.blackBoxX = 30, .blackBoxY = 30};
    FakeGlyphSource narrow;
    narrow.others = {.blackBoxX = 1, .blackBoxY = 1};
    Font font;
    font.build(wide, 32, 64);
    // Glyphs of 30 × 30 with pitch 32 fit one to a shelf in a 64 atlas, and the shelves are 32
    // rows high, so only two glyphs are placed and slot 94 is not.
    ASSERT_EQ(font.glyphs[94].placed, 0);
    font.build(narrow, 16, 64);
    EXPECT_EQ(font.pixelHeight, 16);
    // Glyphs of 1 × 1 with pitch 4 fit twelve to a 3-row shelf, enough for all 95, so slot 94
    // being placed and freed shows the first build's state was dropped.
    EXPECT_EQ(font.glyphs[94].placed, 1);
    EXPECT_EQ(font.glyphs[94].bitmap, nullptr);
    EXPECT_EQ(font.glyphs[95].placed, 0) << "slot 95 is never filled";
}

}  // namespace
