/*
 * Decodes the glyph-table format into a GlyphTable and serves its bitmaps through the GlyphSource
 * interface. decodeGlyphTable reads the header and each entry through one ByteReader, lets a short
 * read fall through as zeros, and tests failed at chosen points. Every rejection goes through
 * refuse, which empties the table before returning false. loadGlyphTable asks for one byte beyond
 * the size cap, so that a file over the cap can be told from one exactly at it.
 */
#include "assets/glyph_table.h"

#include <cstring>
#include <utility>

#include "assets/byte_reader.h"

static constexpr char magic[4] = {'B', 'K', 'G', 'T'};
static constexpr unsigned version = 1;
// 95 entries of the largest box: far more than a real table, far less than memory.
static constexpr std::size_t maxFileBytes = 8u << 20;

static std::uint32_t pitchOf(std::uint32_t width)
{
    // Rounds up to a multiple of 4: width 5 gives 8, and width 8 stays 8.
    return (width + 3) & ~3u;
}

long GlyphTable::bitmapSize(int code)
{
    const long i = long(code) - firstCode;
    // An unrendered entry reports -1, the same as a code outside the table; a rendered empty box
    // reports 0.
    if (i < 0 || i >= long(entries.size()) || !entries[std::size_t(i)].rendered)
        return -1;
    return long(entries[std::size_t(i)].bitmap.size());
}

bool GlyphTable::fetchBitmap(int code, std::uint8_t* buffer, std::size_t size, GlyphMetrics& metrics)
{
    const long bytes = bitmapSize(code);
    if (bytes < 0 || size < std::size_t(bytes))
        return false;
    // bitmapSize was non-negative, so code - firstCode is a valid index here.
    const Entry& e = entries[std::size_t(code - firstCode)];
    // For a zero-byte box the copy is skipped and buffer is not touched.
    if (bytes > 0)
        std::memcpy(buffer, e.bitmap.data(), std::size_t(bytes));
    metrics = e.metrics;
    return true;
}

static bool refuse(GlyphTable& table, std::string& error, std::string why)
{
    // Clearing here keeps the promise that a refused table is left empty, whatever was filled
    // before the refusal.
    table = GlyphTable{};
    error = std::move(why);
    return false;
}

bool decodeGlyphTable(const std::uint8_t* data, std::size_t size, GlyphTable& table, std::string& error)
{
    table = GlyphTable{};
    ByteReader in{data, size};
    const std::uint8_t* head = in.take(4);
    if (!head || std::memcmp(head, magic, 4) != 0)
        return refuse(table, error, "not a glyph table");
    if (readU16(in) != version)
        return refuse(table, error, "a glyph table of another version");
    table.pixelHeight = readU16(in);
    const std::size_t nameLength = in.u8();
    // A name longer than what is left makes take fail; that failure is caught by the header check
    // below.
    const std::uint8_t* name = in.take(nameLength);
    table.firstCode = readU16(in);
    const unsigned count = readU16(in);
    // One check covers every header field, because after a short read each readU16 and u8 yields 0
    // and failed stays set.
    if (in.failed)
        return refuse(table, error, "the glyph table's header is cut short");
    // The pages draw only the printable codes: a table without all of them leaves glyphs out
    // without a word, so it is not one the pages can use.
    if (table.firstCode > 32 || table.firstCode + long(count) < 127)
        return refuse(table, error,
                      count == 0 ? std::string("the glyph table holds no codes, where 32 to 126 are needed")
                                 : "the glyph table holds codes " + std::to_string(table.firstCode) + " to " +
                                       std::to_string(table.firstCode + long(count) - 1) +
                                       ", where 32 to 126 are needed");
    // name was taken before the checks, so once failed is clear it points at nameLength bytes
    // inside data.
    table.faceName.assign(reinterpret_cast<const char*>(name), nameLength);

    table.entries.resize(count);
    for (GlyphTable::Entry& e : table.entries) {
        // Past the end u8 yields 0, so a cut table reads as failed glyphs until the failed check
        // after the loop.
        const std::uint8_t rendered = in.u8();
        if (rendered == 0)
            continue;
        if (rendered != 1)
            return refuse(table, error, "a glyph of the table is neither rendered nor failed");
        GlyphMetrics& m = e.metrics;
        m.blackBoxX = readU16(in);
        m.blackBoxY = readU16(in);
        m.originX = std::int16_t(readU16(in));
        m.originY = std::int16_t(readU16(in));
        m.cellIncX = std::int16_t(readU16(in));
        // The box limit is checked first, so bytes is at most 1024 x 1024 and take is never asked
        // for an overflowing count.
        if (m.blackBoxX > glyphTableMaxBox || m.blackBoxY > glyphTableMaxBox)
            return refuse(table, error, "a glyph of the table is larger than any face gives");
        // Checked before the bitmap is allocated from the sizes.
        const std::size_t bytes = std::size_t(pitchOf(m.blackBoxX)) * m.blackBoxY;
        // For example, blackBoxX 5 and blackBoxY 3 give pitch 8 and 24 bytes, padding included.
        const std::uint8_t* levels = in.take(bytes);
        if (!levels)
            return refuse(table, error, "the glyph table is cut short");
        for (std::size_t i = 0; i < bytes; ++i)
            if (levels[i] > 64)
                return refuse(table, error, "a glyph of the table has a level above 64");
        e.bitmap.assign(levels, levels + bytes);
        e.rendered = true;
    }
    if (in.failed)
        return refuse(table, error, "the glyph table is cut short");
    // Leftover bytes are refused too, so the decoded counts must account for the whole input.
    if (in.remaining() != 0)
        return refuse(table, error, "the glyph table has bytes after its last glyph");
    return true;
}

bool loadGlyphTable(const char* path, GlyphTable& table, std::string& error)
{
    FileBytes file;
    std::string why;
    // Asking for one byte over the cap lets a larger file show up as maxFileBytes + 1 bytes
    // instead of being silently cut to a size that would pass.
    if (!readFilePrefix(path, maxFileBytes + 1, file, why)) {
        table = GlyphTable{};
        error = std::string("cannot read ") + path + ": " + why;
        return false;
    }
    if (file.size > maxFileBytes)
        return refuse(table, error, "the glyph table is larger than any face gives");
    // The table copies the face name and the bitmaps, so file's buffer may be freed on return.
    return decodeGlyphTable(file.data.get(), file.size, table, error);
}
