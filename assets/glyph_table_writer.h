#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/glyph_source.h"

// The glyph table (assets/glyph_table.h) of what source gives for codes 32..126, asked as
// Font::build asks: the size, then the bitmap. False, with a few words in error, when a
// glyph does not fit the format (a name longer than 255 bytes, a box beyond the limit or
// outside 16 bits, a level above 64).
bool encodeGlyphTable(GlyphSource& source, const std::string& faceName, int pixelHeight,
                      std::vector<std::uint8_t>& out, std::string& error);
