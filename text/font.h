#pragma once
#include <cstdint>

#include "base/picture_area.h"
#include "base/pixel.h"

struct GlyphSource;

// Where text is drawn: width x height pixels from `pixels`, rows 640 pixels apart whatever the
// width (a width above 640 counts as 640). Drawing touches nothing outside it.
struct TextBand {
    Pixel* pixels;
    int width;
    int height;
};

// One printable ASCII character (codes 32 to 126) of a Font.
struct Glyph {
    std::uint8_t* bitmap = nullptr;  // until packed: blackBoxY rows of pitch bytes, levels 0..64;
                                     // null once packed, and for a glyph that failed to render
    std::uint32_t blackBoxX = 0;
    std::int32_t blackBoxY = 0;
    std::uint32_t pitch = 0;     // blackBoxX raised to a multiple of 4: the width copied and drawn
    std::int32_t originX = 0;    // pen position to the black box's left edge
    std::int32_t originY = 0;    // baseline up to the black box's top edge
    std::int32_t cellIncX = 0;   // pen advance
    std::uint8_t placed = 0;     // 1 when the pixels are in the atlas
    std::int32_t atlasX = 0;
    std::int32_t atlasY = 0;
};

// One face at one pixel height, rasterised once into an 8-bit coverage atlas and drawn from
// it onto 32-bit pixels, lightening them toward white.
struct Font {
    static constexpr int firstCode = 32;
    static constexpr int glyphCount = 95;  // codes 32..126

    std::int32_t pixelHeight = 0;
    Glyph glyphs[96];        // slot i holds code 32 + i; slot 95 stays empty
    std::uint8_t* atlas = nullptr;  // atlasSize x atlasSize coverage bytes, row after row
    std::int32_t atlasSize = 0;

    Font() = default;
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Renders codes 32..126 of the face faceName at pixelHeight (the cell height) and packs
    // them into a new atlasSize x atlasSize atlas. Glyphs that find no room, or fail to
    // render, stay unplaced and draw as the space. The face comes from the installed
    // platform's font system (font_face.cpp), or, on a target without one, from the glyph
    // table the native build wrote of it (data/glyphs.bin).
    void build(const char* faceName, int pixelHeight, int atlasSize);
    // The same with the glyphs taken from source. A rebuild frees what the last build kept.
    void build(GlyphSource& source, int pixelHeight, int atlasSize);

    // Blends placed glyph glyphIndex (0..94) toward white with its top-left black-box pixel at
    // (ceil x, ceil y) of the band; only alpha's low 8 bits count. The glyph is clipped to the
    // band on all four sides, never wrapped into the next row. Another index, an unplaced
    // glyph, or one whose box does not lie inside the atlas draws nothing. Returns the part of
    // the band its box covers, which holds every pixel it changed (empty when none).
    PictureArea drawGlyph(const TextBand& band, float x, float y, int glyphIndex, int alpha) const;
    // Draws text (NUL-terminated) from pen column x on baseline y, each glyph clipped as
    // drawGlyph clips it. Bytes outside 32..126 and unplaced glyphs draw as the space and
    // advance by the space's width. With from > 0 the first `from` characters only move the
    // pen: the rest land exactly where drawing the whole text puts them, so a text drawn in
    // pieces, in order, gives the same pixels as drawn at once. Returns the part of the band
    // the drawn glyphs' boxes cover.
    PictureArea drawString(const TextBand& band, const char* text, float x, float y, int alpha, int from = 0) const;

private:
    void release();
    void pack(int tallest);
};
