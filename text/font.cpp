#include "text/font.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "base/rounding.h"
#include "platform/glyph_source.h"

static constexpr std::ptrdiff_t targetStride = 640;  // pixels per row of every drawing target

// The rasteriser's 65 levels stretched to a byte: 64 is full coverage and becomes 255.
static std::uint8_t atlasLevel(std::uint8_t v)
{
    return std::uint8_t(std::min(4 * int(v), 255));
}

Font::~Font() { release(); }

void Font::release()
{
    for (Glyph& g : glyphs) {
        delete[] g.bitmap;
        g = Glyph{};
    }
    delete[] atlas;
    atlas = nullptr;
}

void Font::build(const char* faceName, int height, int size)
{
    SystemGlyphSource source(faceName, height);
    build(source, height, size);
}

// Takes the bitmap and metrics of one character, or leaves the glyph empty (and so never
// placed) when the source fails or reports a box its own buffer cannot hold.
static void fetchGlyph(GlyphSource& source, int code, Glyph& g)
{
    const long bytes = source.bitmapSize(code);
    if (bytes < 0)
        return;
    auto* bitmap = new std::uint8_t[std::size_t(bytes)];
    GlyphMetrics m{};
    const bool ok = source.fetchBitmap(code, bitmap, std::size_t(bytes), m) &&
                    m.blackBoxX <= 0x7FFFFFF0u && m.blackBoxY <= 0x7FFFFFFFu &&
                    std::uint64_t((m.blackBoxX + 3) & ~3u) * m.blackBoxY <= std::uint64_t(bytes);
    if (!ok) {
        delete[] bitmap;
        return;
    }
    g.bitmap = bitmap;
    g.blackBoxX = m.blackBoxX;
    g.cellIncX = m.cellIncX;
    g.pitch = (m.blackBoxX + 3) & ~3u;
    g.blackBoxY = std::int32_t(m.blackBoxY);
    g.originX = m.originX;
    g.originY = m.originY;
}

void Font::build(GlyphSource& source, int height, int size)
{
    release();
    pixelHeight = height;
    atlasSize = size;

    int tallest = 0;
    for (int i = 0; i < glyphCount; ++i) {
        Glyph& g = glyphs[i];
        fetchGlyph(source, firstCode + i, g);
        if (!g.bitmap)
            continue;
        tallest = std::max(tallest, g.blackBoxY);
        if (i == 0) {
            // The space is packed as a blank block whatever the rasteriser drew for it.
            delete[] g.bitmap;
            g.bitmap = new std::uint8_t[std::size_t(g.blackBoxY) * g.pitch]();
        }
    }

    atlas = new std::uint8_t[std::size_t(std::max(size, 0)) * std::size_t(std::max(size, 0))]();
    pack(tallest);
}

// Left to right on shelves of equal height, one empty column after each glyph. 64-bit
// cursors: the shelf arithmetic cannot overflow whatever sizes the source reports.
void Font::pack(int tallest)
{
    const std::int64_t rowHeight = std::int64_t(tallest) + 2;
    const std::int64_t size = atlasSize;
    std::int64_t x = 0;
    std::int64_t rowY = 0;
    for (int i = 0; i < glyphCount; ++i) {
        Glyph& g = glyphs[i];
        if (!g.bitmap)
            continue;  // failed to render: nothing to place, takes no room
        const std::int64_t pitch = g.pitch;
        if (x + pitch + 1 > size - 1) {
            rowY += rowHeight;
            x = 0;
        }
        if (rowY > size - 1)
            continue;  // no shelf left, for this glyph and every later one
        // The shelf rule alone would let a glyph on the last shelf run below the atlas, and
        // one wider than the atlas run past its row: such a glyph stays unplaced instead.
        if (x + pitch + 1 > size - 1 || rowY + g.blackBoxY > size)
            continue;

        for (std::int64_t r = 0; r < g.blackBoxY; ++r) {
            const std::uint8_t* from = g.bitmap + r * pitch;
            std::uint8_t* to = atlas + (rowY + r) * size + x;
            for (std::int64_t c = 0; c < pitch; ++c)
                to[c] = atlasLevel(from[c]);
        }
        g.atlasX = std::int32_t(x);
        g.atlasY = std::int32_t(rowY);
        delete[] g.bitmap;
        g.bitmap = nullptr;
        g.placed = 1;
        x += pitch + 1;
    }
}

void Font::drawGlyph(Pixel* target, float x, float y, int glyphIndex, int alpha) const
{
    const Glyph& g = glyphs[glyphIndex];
    Pixel* dst = target + roundToInt(std::ceil(x)) + targetStride * roundToInt(std::ceil(y));
    const unsigned a = unsigned(alpha) & 0xFFu;
    const std::uint8_t* src = atlas + std::ptrdiff_t(g.atlasY) * atlasSize + g.atlasX;
    for (std::int32_t r = 0; r < g.blackBoxY; ++r, dst += targetStride, src += atlasSize) {
        for (std::uint32_t c = 0; c < g.pitch; ++c) {
            const unsigned gray = (src[c] * a) >> 8;
            if (gray == 0)
                continue;  // the blend would give back every byte unchanged
            const Pixel p = dst[c];
            const unsigned keep = 256 - gray;
            const unsigned b = (gray * 256 + (p & 0xFFu) * keep) >> 8;
            const unsigned gr = (gray * 256 + ((p >> 8) & 0xFFu) * keep) >> 8;
            const unsigned rd = (gray * 256 + ((p >> 16) & 0xFFu) * keep) >> 8;
            dst[c] = (p & 0xFF000000u) | (rd << 16) | (gr << 8) | b;
        }
    }
}

void Font::drawString(Pixel* target, const char* text, float x, float y, int alpha) const
{
    float advance = 0.0f;
    for (const char* p = text; *p != '\0'; ++p) {
        const auto b = static_cast<signed char>(*p);
        int index = (b >= 32 && b <= 126) ? b - firstCode : 0;
        if (!glyphs[index].placed)
            index = 0;
        const Glyph& g = glyphs[index];
        // An atlas too small even for the space leaves nothing to draw, only the pen to move.
        if (g.placed)
            drawGlyph(target, x + advance + float(g.originX), y - float(g.originY), index, alpha);
        advance = advance + float(g.cellIncX);
    }
}
