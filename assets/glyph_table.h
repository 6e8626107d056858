#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/glyph_source.h"

// The glyph table: what the system's rasteriser gives for the 95 printable characters of one
// face at one cell height, kept in a file (data/glyphs.bin) for targets without a font
// system, the browser among them. Font::build packs it exactly as it packs the live source.
//
// The file, every number little-endian:
//   "BKGT", u16 version (1), u16 cell height, u8 length + the face's family name,
//   u16 first code (32), u16 count (95),
//   then per character u8 1 and u16 blackBoxX, u16 blackBoxY, s16 originX, s16 originY,
//   s16 cellIncX and (blackBoxX rounded up to 4) x blackBoxY levels 0..64, top row first;
//   or u8 0 for a character the rasteriser could not render.
struct GlyphTable final : GlyphSource {
    struct Entry {
        bool rendered = false;
        GlyphMetrics metrics{};
        std::vector<std::uint8_t> bitmap;  // pitch x blackBoxY
    };
    std::string faceName;
    int pixelHeight = 0;
    int firstCode = 32;
    std::vector<Entry> entries;  // code firstCode + i

    // Codes outside the table fail, as a character the rasteriser cannot render does.
    long bitmapSize(int code) override;
    bool fetchBitmap(int code, std::uint8_t* buffer, std::size_t size, GlyphMetrics& metrics) override;
};

// Boxes larger than this are refused: a page glyph is a few dozen pixels a side.
constexpr std::uint32_t glyphTableMaxBox = 1024;

// Reads a table from bytes. False, with table left empty and a few words in error, when they
// are not one: another magic or version, codes that leave out any of 32..126, a field past the
// end, a box beyond the limit, a level above 64, or bytes left over.
bool decodeGlyphTable(const std::uint8_t* data, std::size_t size, GlyphTable& table, std::string& error);
// The same from a file; error also names a file that cannot be read.
bool loadGlyphTable(const char* path, GlyphTable& table, std::string& error);
