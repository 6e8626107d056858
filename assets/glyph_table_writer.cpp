/*
 * Builds the glyph-table bytes in out by asking source for each code from 32 to 126 in order,
 * first its size and then its bitmap. A glyph the source cannot give becomes a single 0 byte. Data
 * the format cannot hold stops the encode with a message in error and leaves out partly filled.
 */
#include "assets/glyph_table_writer.h"

#include "assets/glyph_table.h"
#include "assets/write_file.h"

static bool fitsS16(std::int32_t v)
{
    // These are the bounds of int16_t, since originX and originY are stored in 16 bits and read
    // back as signed.
    return v >= -32768 && v <= 32767;
}

bool encodeGlyphTable(GlyphSource& source, const std::string& faceName, int pixelHeight,
                      std::vector<std::uint8_t>& out, std::string& error)
{
    constexpr int firstCode = 32, count = 95;
    if (faceName.size() > 255 || pixelHeight < 0 || pixelHeight > 0xFFFF) {
        error = "the face's name or height does not fit a glyph table";
        return false;
    }
    // Assignment replaces anything already in out.
    out = {'B', 'K', 'G', 'T'};
    appendU16(out, 1);
    appendU16(out, unsigned(pixelHeight));
    out.push_back(std::uint8_t(faceName.size()));
    out.insert(out.end(), faceName.begin(), faceName.end());
    appendU16(out, firstCode);
    appendU16(out, count);
    for (int code = firstCode; code < firstCode + count; ++code) {
        const long bytes = source.bitmapSize(code);
        // Never a null buffer, even for an empty box: a source may hand it to memcpy.
        std::vector<std::uint8_t> bitmap(bytes > 0 ? std::size_t(bytes) : 1);
        GlyphMetrics m{};
        // bytes < 0 is tested first, so the conversion to size_t never sees a negative value.
        if (bytes < 0 || !source.fetchBitmap(code, bitmap.data(), std::size_t(bytes), m)) {
            out.push_back(0);
            continue;
        }
        // This is the reader's rounding: blackBoxX 5 gives pitch 8.
        const std::size_t pitch = (m.blackBoxX + 3) & ~std::size_t(3);
        if (m.blackBoxX > glyphTableMaxBox || m.blackBoxY > glyphTableMaxBox || !fitsS16(m.originX) ||
            !fitsS16(m.originY) || pitch * m.blackBoxY > std::size_t(bytes)) {
            error = "glyph " + std::to_string(code) + " does not fit a glyph table";
            return false;
        }
        out.push_back(1);
        appendU16(out, m.blackBoxX);
        appendU16(out, m.blackBoxY);
        appendU16(out, std::uint16_t(m.originX));
        appendU16(out, std::uint16_t(m.originY));
        appendU16(out, std::uint16_t(m.cellIncX));
        for (std::size_t i = 0; i < pitch * m.blackBoxY; ++i) {
            if (bitmap[i] > 64) {
                error = "glyph " + std::to_string(code) + " has a level above 64";
                return false;
            }
            out.push_back(bitmap[i]);
        }
    }
    return true;
}
