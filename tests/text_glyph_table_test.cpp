// The glyph table the browser builds its page font from: what it is written from comes back
// glyph by glyph, and bytes that are not a table are refused whole. That it packs into the
// system face's own atlas: text_glyph_source_test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assets/glyph_table.h"
#include "assets/glyph_table_writer.h"
#include "tests/support/glyph_fixtures.h"

namespace {

std::vector<std::uint8_t> encode(GlyphSource& source, const std::string& face = "made up", int height = 32)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(encodeGlyphTable(source, face, height, bytes, error)) << error;
    return bytes;
}

// A few glyphs of every kind the format holds: failures, an empty box, padded rows, offsets
// of both signs.
FakeGlyphSource mixedSource()
{
    FakeGlyphSource source;
    source.glyphs[' '] = {.blackBoxX = 0, .blackBoxY = 0, .cellIncX = 7};
    source.glyphs['A'] = {.blackBoxX = 5, .blackBoxY = 3, .originX = -2, .originY = 20, .cellIncX = 9,
                          .bytes = {0, 1, 2, 3, 0, 0, 0, 0, 4, 5, 6, 7, 0, 0, 0, 0, 61, 62, 63, 64, 0, 0, 0, 0}};
    source.glyphs['B'] = {.blackBoxX = 4, .blackBoxY = 2, .originX = 1, .originY = -3, .cellIncX = -1, .level = 40};
    source.glyphs['C'] = {.failure = FakeGlyph::atFetch};
    return source;
}

TEST(GlyphTable, GivesBackWhatItWasWrittenFromGlyphByGlyph)
{
    FakeGlyphSource source = mixedSource();
    const std::vector<std::uint8_t> bytes = encode(source);
    GlyphTable table;
    std::string error;
    ASSERT_TRUE(decodeGlyphTable(bytes.data(), bytes.size(), table, error)) << error;
    ASSERT_EQ(table.entries.size(), 95u);
    for (int code = 31; code <= 128; ++code) {
        SCOPED_TRACE(code);
        const long size = source.bitmapSize(code);
        const bool rendered = size >= 0 && code != 'C' && code >= 32 && code <= 126;
        ASSERT_EQ(table.bitmapSize(code), rendered ? size : -1);
        if (!rendered)
            continue;
        std::vector<std::uint8_t> want(std::size_t(size) + 1, 0xEE), got(std::size_t(size) + 1, 0xEE);
        GlyphMetrics m{}, n{};
        ASSERT_TRUE(source.fetchBitmap(code, want.data(), std::size_t(size), m));
        ASSERT_TRUE(table.fetchBitmap(code, got.data(), std::size_t(size), n));
        EXPECT_EQ(got, want);
        EXPECT_TRUE(m.blackBoxX == n.blackBoxX && m.blackBoxY == n.blackBoxY && m.originX == n.originX &&
                    m.originY == n.originY && m.cellIncX == n.cellIncX);
        if (size > 0) {
            EXPECT_FALSE(table.fetchBitmap(code, got.data(), std::size_t(size) - 1, n)) << "a buffer too small";
        }
    }
}

TEST(GlyphTable, RefusesWhatIsNotATableWhole)
{
    FakeGlyphSource source = mixedSource();
    const std::vector<std::uint8_t> good = encode(source);
    // Offsets into good: 4 magic, 2 version, 2 height, 1 + 7 name, 2 first code, 2 count, then
    // the entries from code 32 on, the space's first: flag, five fields, no levels.
    const std::size_t firstEntry = 4 + 2 + 2 + 1 + 7 + 2 + 2;
    const std::size_t entryA = firstEntry + 11 + ('A' - 33);  // the codes between fail: one byte each
    struct Case {
        const char* what;
        std::size_t offset;
        std::vector<std::uint8_t> bytes;  // written over good at offset
    };
    const Case cases[] = {
        {"another magic", 0, {'B', 'K', 'G', 'X'}},
        {"another version", 4, {2, 0}},
        {"a flag neither 0 nor 1", firstEntry, {2}},
        {"a box wider than any face", entryA + 1, {0x01, 0x04}},
        {"a box taller than any face", entryA + 3, {0x01, 0x04}},
        {"a level of 65", entryA + 11 + 3, {65}},
        {"a count beyond the entries", 4 + 2 + 2 + 1 + 7 + 2, {96, 0}},
        // Codes that leave out printable ones: the pages would lose those glyphs silently.
        {"a first code of 65535", 4 + 2 + 2 + 1 + 7, {0xFF, 0xFF}},
        {"a first code of 33, without the space", 4 + 2 + 2 + 1 + 7, {33, 0}},
        {"no codes", 4 + 2 + 2 + 1 + 7 + 2, {0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + std::ptrdiff_t(c.offset));
        GlyphTable table;
        std::string error;
        EXPECT_FALSE(decodeGlyphTable(bytes.data(), bytes.size(), table, error)) << c.what;
        EXPECT_TRUE(table.entries.empty() && table.faceName.empty()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    {
        // The refusal names the codes the table holds.
        std::vector<std::uint8_t> bytes = good;
        bytes[4 + 2 + 2 + 1 + 7] = bytes[4 + 2 + 2 + 1 + 7 + 1] = 0xFF;
        GlyphTable table;
        std::string error;
        EXPECT_FALSE(decodeGlyphTable(bytes.data(), bytes.size(), table, error));
        EXPECT_EQ(error, "the glyph table holds codes 65535 to 65629, where 32 to 126 are needed");
    }
    // Cut short anywhere, or with a byte too many.
    for (std::size_t size = 0; size < good.size(); ++size) {
        GlyphTable table;
        std::string error;
        ASSERT_FALSE(decodeGlyphTable(good.data(), size, table, error)) << "cut to " << size;
    }
    std::vector<std::uint8_t> longer = good;
    longer.push_back(0);
    GlyphTable table;
    std::string error;
    EXPECT_FALSE(decodeGlyphTable(longer.data(), longer.size(), table, error));
    EXPECT_FALSE(loadGlyphTable("/nonexistent/glyphs.bin", table, error));
    EXPECT_NE(error.find("/nonexistent/glyphs.bin"), std::string::npos) << error;
}

TEST(GlyphTable, WriterRefusesGlyphsTheFormatCannotHold)
{
    struct Case {
        const char* what;
        FakeGlyph glyph;
    };
    const Case cases[] = {
        {"a level above 64", {.blackBoxX = 1, .blackBoxY = 1, .level = 65}},
        {"a box wider than the limit", {.blackBoxX = glyphTableMaxBox + 1, .blackBoxY = 1}},
        {"an offset beyond 16 bits", {.blackBoxX = 1, .blackBoxY = 1, .originY = 40000}},
    };
    for (const Case& c : cases) {
        FakeGlyphSource source;
        source.glyphs['x'] = c.glyph;
        std::vector<std::uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(encodeGlyphTable(source, "face", 32, bytes, error)) << c.what;
        EXPECT_NE(error.find("120"), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
