// The glyph source on fontconfig and FreeType: the size rule, the levels, the face lookup and
// the form of the bitmaps, on the page font; and the glyph table written of it for the browser.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assets/glyph_table.h"
#include "assets/glyph_table_writer.h"
#include "platform/fontconfig/fontconfig_platform.h"
#include "tests/support/glyph_fixtures.h"

namespace {

// Tests the size rule: the largest pixels-per-em at which the rounded ascent plus the rounded
// descent still fit the cell. In the 2048 case, 1638 + 410 fill the em exactly, so a height of 16
// gives 16; the ascent of 12.8 rounds to 13 and the descent of 3.2 rounds to 3, which is 16 and
// fits.
TEST(GlyphSource, ACellHeightGivesThePixelsPerEmWhoseRoundedAscentAndDescentFit)
{
    struct Case {
        int unitsPerEm, winAscent, winDescent, height;
        int ppem;
    };
    const Case cases[] = {
        {1000, 1084, 367, 32, 22},  // 22.05: ascent 24 + descent 8 fill the cell exactly
        {1000, 1084, 367, 30, 20},  // 20.7 rounds to 21, where 23 + 8 would overflow 30
        {1000, 1084, 367, 8, 5},    // 6 would give 7 + 2
        {2048, 1638, 410, 16, 16},
        {1000, 1084, 367, 1, 1},
        {0, 1084, 367, 32, 0},      // unusable measures
        {1000, 0, 0, 32, 0},
        {1000, 1084, 367, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cellHeightToPixelsPerEm(c.unitsPerEm, c.winAscent, c.winDescent, c.height), c.ppem)
            << c.unitsPerEm << " " << c.winAscent << " " << c.winDescent << " height " << c.height;
}

TEST(GlyphSource, CoverageBytesBecomeSixtyFiveLevelsRounded)
{
    const int cases[][2] = {{0, 0}, {1, 0}, {2, 1}, {127, 32}, {128, 32}, {130, 33}, {254, 64}, {255, 64}};
    for (const auto& c : cases)
        EXPECT_EQ(grayLevel65(c[0]), c[1]) << c[0];
}

class PageFace : public ::testing::Test {
protected:
    // Registers the page font file with fontconfig once for the whole suite, so each test can then
    // look it up by family name alone.
    static void SetUpTestSuite()
    {
        file = pageFontFile();
        ASSERT_TRUE(FontconfigPlatform().addFontFile(file.path.c_str())) << file.path;
    }
    static PageFontFile file;
};
// A static data member needs this definition outside the class; the tests read its path and
// family.
PageFontFile PageFace::file;

TEST_F(PageFace, IsFoundByItsFamilyNameAtTheDemosSize)
{
    // A face found under its own name must write nothing to stderr; only the fallback in the
    // missing-family test may log.
    testing::internal::CaptureStderr();
    SystemGlyphSource source(file.family.c_str(), 32);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(source.isOpen());
    EXPECT_EQ(source.filePath(), file.path);
    // These match the first size-rule case: 22 pixels per em round to an ascent of 24 and a
    // descent of 8, which together fill the 32-pixel cell.
    EXPECT_EQ(source.pixelsPerEm(), 22);
    EXPECT_EQ(source.ascent(), 24);
    EXPECT_EQ(source.descent(), 8);

    // The test expects a negative height to be taken as the em size itself, so -22 gives 22 pixels
    // per em with no cell fitting.
    SystemGlyphSource byEmHeight(file.family.c_str(), -22);
    EXPECT_EQ(byEmHeight.pixelsPerEm(), 22);
}

TEST_F(PageFace, GivesEveryPrintableGlyphAsPaddedRowsOfSixtyFiveLevels)
{
    SystemGlyphSource source(file.family.c_str(), 32);
    ASSERT_TRUE(source.isOpen());
    bool fullCoverageSeen = false;
    for (int code = 32; code <= 126; ++code) {
        SCOPED_TRACE(code);
        const long size = source.bitmapSize(code);
        ASSERT_GE(size, 0);
        // The guard byte after the reported size shows whether fetchBitmap writes past the length
        // it was given.
        std::vector<std::uint8_t> bitmap(std::size_t(size) + 1, 0xEE);  // one guard byte
        GlyphMetrics m{};
        ASSERT_TRUE(source.fetchBitmap(code, bitmap.data(), std::size_t(size), m));
        // Rows are padded to a multiple of four bytes: a box 5 wide has a pitch of 8, and a box 8
        // wide stays 8.
        const std::uint32_t pitch = (m.blackBoxX + 3) & ~3u;
        ASSERT_EQ(size, long(pitch * m.blackBoxY));
        EXPECT_EQ(bitmap.back(), 0xEE);
        EXPECT_GT(m.cellIncX, 0);
        if (code == ' ') {
            EXPECT_EQ(m.blackBoxX * m.blackBoxY, 0u);
            continue;
        }
        EXPECT_GT(m.blackBoxX, 0u);
        for (std::uint32_t r = 0; r < m.blackBoxY; ++r)
            for (std::uint32_t c = 0; c < pitch; ++c) {
                const int v = bitmap[r * pitch + c];
                ASSERT_LE(v, 64) << "row " << r << ", column " << c;
                if (c >= m.blackBoxX) {
                    ASSERT_EQ(v, 0) << "padding, row " << r;
                }
                // At least one full-coverage byte must reach 64, so the level scale really tops
                // out at 64 and not below it.
                fullCoverageSeen |= v == 64;
            }
    }
    EXPECT_TRUE(fullCoverageSeen);
}

TEST_F(PageFace, RefusesABufferShorterThanTheBitmap)
{
    SystemGlyphSource source(file.family.c_str(), 32);
    const long size = source.bitmapSize('W');
    ASSERT_GT(size, 0);
    std::vector<std::uint8_t> bitmap(static_cast<std::size_t>(size));
    GlyphMetrics m{};
    // A buffer one byte short of bitmapSize must be refused; the exact size must still be
    // accepted.
    EXPECT_FALSE(source.fetchBitmap('W', bitmap.data(), std::size_t(size) - 1, m));
    EXPECT_TRUE(source.fetchBitmap('W', bitmap.data(), std::size_t(size), m));
}

TEST(GlyphSource, AMissingFamilyTakesTheBestMatchAndSaysSoOnce)
{
    testing::internal::CaptureStderr();
    // An unknown family must still open the best match, and it must log exactly one line that
    // names both the quoted request and the family taken.
    SystemGlyphSource source("no such face at all", 32);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(source.isOpen()) << log;
    EXPECT_NE(source.familyName(), "no such face at all");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("\"no such face at all\""), std::string::npos) << log;
    EXPECT_NE(log.find(source.familyName()), std::string::npos) << log;
    EXPECT_GT(source.bitmapSize('A'), 0);
}

// The browser's page font, the glyph table of the face, is the face's own atlas.
TEST_F(PageFace, ItsGlyphTablePacksIntoTheAtlasOfTheFaceItself)
{
    SystemGlyphSource face(file.family.c_str(), 32);
    ASSERT_TRUE(face.isOpen());
    // The glyph table is encoded from the face, decoded again and built into a font;
    // firstDifference must find nothing between that font and one built from the live face.
    Font live;
    live.build(face, 32, 256);

    GlyphTable table;
    std::string error;
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(encodeGlyphTable(face, file.family, 32, bytes, error)) << error;
    ASSERT_TRUE(decodeGlyphTable(bytes.data(), bytes.size(), table, error)) << error;
    EXPECT_EQ(table.faceName, file.family);
    EXPECT_EQ(table.pixelHeight, 32);
    Font fromTable;
    fromTable.build(table, 32, 256);
    EXPECT_EQ(firstDifference(live, fromTable), "");

    // The table the build wrote for the browser, where the build made the data.
    if (!BRINKHOEF_DATA_BUILT)
        GTEST_SKIP() << "no data/glyphs.bin in a build without data";
    // The table the build wrote to disk must also hold this family's name and build the same font
    // as the live face.
    ASSERT_TRUE(loadGlyphTable(BRINKHOEF_BINARY_DIR "/data/glyphs.bin", table, error)) << error;
    EXPECT_EQ(table.faceName, "staccato222 bt");
    Font shipped;
    shipped.build(table, 32, 256);
    EXPECT_EQ(firstDifference(live, shipped), "");
}

}  // namespace
