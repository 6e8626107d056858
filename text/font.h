#pragma once
#include <cstdint>

#include "core/pixel.h"

// One printable ASCII character (codes 32 to 126) of a Font.
struct Glyph {
    std::uint8_t* bitmap;    // until packed: blackBoxY rows of pitch bytes, levels 0..64
    std::uint32_t blackBoxX;
    std::int32_t blackBoxY;
    std::uint32_t pitch;     // blackBoxX raised to a multiple of 4
    std::int32_t originX;    // pen position to the black box's left edge
    std::int32_t originY;    // baseline up to the black box's top edge
    std::int32_t cellIncX;   // pen advance
    std::uint8_t placed;     // 1 when the pixels are in the atlas
    std::int32_t atlasX;
    std::int32_t atlasY;
};

// One face at one pixel height, rasterised once into an 8-bit coverage atlas.
// (Stand-in until the text renderer lands: builds nothing and draws nothing.)
struct Font {
    std::int32_t pixelHeight;
    Glyph glyphs[96];        // slot i holds code 32 + i; slot 95 stays empty
    std::uint8_t* atlas;
    std::int32_t atlasSize;

    void build(const char* faceName, int pixelHeight, int atlasSize);
    void drawString(Pixel* target, const char* text, float x, float y, int alpha) const;
};
