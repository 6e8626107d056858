// Any bytes at all through the glyph table's reader, and what it accepts through the atlas
// packer: neither may leave the input or its own blocks.
#include <cstddef>
#include <cstdint>
#include <string>

#include "assets/glyph_table.h"
#include "text/font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    GlyphTable table;
    std::string error;
    if (decodeGlyphTable(data, size, table, error)) {
        Font font;
        font.build(table, table.pixelHeight, 64);
        Pixel band[640 * 8] = {};
        font.drawString({band, 640, 8}, "Az~", 1.0f, 6.0f, 255);
    }
    return 0;
}
