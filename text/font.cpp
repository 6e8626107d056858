#include "text/font.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "base/rounding.h"
#include "base/glyph_source.h"

static constexpr std::ptrdiff_t targetStride = 640;  // pixels from one row of every band to the next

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

// Pack places a glyph only wholly inside the atlas. A box that says otherwise was changed
// since; it is skipped, not clipped: past the atlas there are no pixels of it to show.
static bool boxInsideAtlas(const Glyph& g, const std::uint8_t* atlas, std::int64_t atlasSize)
{
    return atlas != nullptr && g.atlasX >= 0 && g.atlasY >= 0 && g.blackBoxY >= 0 &&
           g.atlasX + std::int64_t(g.pitch) <= atlasSize && g.atlasY + std::int64_t(g.blackBoxY) <= atlasSize;
}

PictureArea Font::drawGlyph(const TextBand& band, float x, float y, int glyphIndex, int alpha) const
{
    if (glyphIndex < 0 || glyphIndex >= glyphCount)
        return {};
    const Glyph& g = glyphs[glyphIndex];
    if (!g.placed || !boxInsideAtlas(g, atlas, atlasSize))
        return {};

    // A coordinate beyond the int range comes back as INT32_MIN: wholly left of or above the band.
    const std::int64_t left = roundToInt(std::ceil(x));
    const std::int64_t top = roundToInt(std::ceil(y));
    const std::int64_t width = std::clamp(band.width, 0, int(targetStride));
    const std::int64_t height = std::max(band.height, 0);
    // The box's columns and rows inside the band are drawn, the rest left out, never moved: a
    // column past the right edge would land at the left edge one row lower. A glyph whose
    // offsets put it far from its line is cut the same way; the band, not the line, bounds it.
    const std::int64_t firstColumn = std::max<std::int64_t>(0, -left);
    const std::int64_t endColumn = std::min<std::int64_t>(g.pitch, width - left);
    const std::int64_t firstRow = std::max<std::int64_t>(0, -top);
    const std::int64_t endRow = std::min<std::int64_t>(g.blackBoxY, height - top);
    if (firstColumn >= endColumn || firstRow >= endRow)
        return {};

    const unsigned a = unsigned(alpha) & 0xFFu;
    const std::ptrdiff_t columns = endColumn - firstColumn;
    Pixel* dst = band.pixels + (top + firstRow) * targetStride + (left + firstColumn);
    const std::uint8_t* src = atlas + (g.atlasY + firstRow) * atlasSize + (g.atlasX + firstColumn);
    for (std::int64_t r = firstRow; r < endRow; ++r, dst += targetStride, src += atlasSize) {
        for (std::ptrdiff_t c = 0; c < columns; ++c) {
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
    return {int(left + firstColumn), int(top + firstRow), int(columns), int(endRow - firstRow)};
}

PictureArea Font::drawString(const TextBand& band, const char* text, float x, float y, int alpha, int from) const
{
    PictureArea drawn;
    float advance = 0.0f;
    int n = 0;
    for (const char* p = text; *p != '\0'; ++p, ++n) {
        const auto b = static_cast<signed char>(*p);
        int index = (b >= 32 && b <= 126) ? b - firstCode : 0;
        if (!glyphs[index].placed)
            index = 0;
        const Glyph& g = glyphs[index];
        // An atlas too small even for the space leaves nothing to draw, only the pen to move.
        if (g.placed && n >= from) {
            const PictureArea box = drawGlyph(band, x + advance + float(g.originX), y - float(g.originY), index, alpha);
            drawn = boundingArea(drawn, box);
        }
        advance = advance + float(g.cellIncX);
    }
    return drawn;
}
