#pragma once
#include <cstddef>
#include <cstdint>

// One character's measures, in the form the system's glyph rasteriser reports them.
struct GlyphMetrics {
    std::uint32_t blackBoxX;  // width of the inked box
    std::uint32_t blackBoxY;  // height of the inked box
    std::int32_t originX;     // from the pen to the box's left edge
    std::int32_t originY;     // from the baseline up to the box's top edge
    std::int16_t cellIncX;    // pen advance in whole pixels
};

// Where Font::build gets its glyphs: 8-bit grey bitmaps, top row first, each row padded to
// a multiple of 4 bytes, coverage on 65 levels 0..64. Asked twice per character, as the
// system rasteriser is: first for the size, then for the bitmap into a buffer of that size.
// Here at the bottom, so that both the system's fonts (platform/) and the glyph table the
// browser reads (assets/) can be one.
struct GlyphSource {
    // Bytes the bitmap of code needs ((blackBoxX rounded up to 4) x blackBoxY), or -1 when
    // the character cannot be rendered.
    virtual long bitmapSize(int code) = 0;
    // Writes the bitmap of code into buffer (size bytes) and fills metrics. False on failure,
    // and then neither is meaningful.
    virtual bool fetchBitmap(int code, std::uint8_t* buffer, std::size_t size, GlyphMetrics& metrics) = 0;

    virtual ~GlyphSource() = default;
};
