/*
 * Builds a TGA file in memory: an 18-byte header of little-endian fields taken from
 * TgaWriteOptions, then the ID bytes, filler for any declared colour map, and the pixels in the
 * order the descriptor bits announce. writeTga hands the finished bytes to writeBytes.
 */
#include "assets/tga_writer.h"

#include "assets/write_file.h"

std::vector<std::uint8_t> encodeTga(const Pixel* pixels, int width, int height, const TgaWriteOptions& o)
{
    std::vector<std::uint8_t> out;
    const std::size_t bytesPerPixel = o.pixelDepth / 8;
    // Only a capacity hint: 18 header bytes, the ID and the pixels. For example, a 2x3 picture at
    // 24 bits gives 18 + 0 + 18 = 36.
    out.reserve(18 + o.id.size() + std::size_t(width) * height * bytesPerPixel);
    out.push_back(std::uint8_t(o.id.size()));
    // Colour map type 1 only when entries are declared; otherwise 0.
    out.push_back(o.colourMapLength ? 1 : 0);
    out.push_back(o.imageType);
    appendU16(out, 0);
    appendU16(out, o.colourMapLength);
    out.push_back(o.colourMapEntryBits);
    appendU16(out, 0);
    appendU16(out, 0);
    appendU16(out, unsigned(width));
    appendU16(out, unsigned(height));
    out.push_back(o.pixelDepth);
    out.push_back(o.descriptor);
    out.insert(out.end(), o.id.begin(), o.id.end());
    // Filler that no pixel can be mistaken for, so a reader that fails to skip it shows.
    out.insert(out.end(), std::size_t(o.colourMapLength) * ((o.colourMapEntryBits + 7) / 8), 0xC3);

    const bool rightToLeft = o.descriptor & 0x10;
    const bool topToBottom = o.descriptor & 0x20;
    for (int row = 0; row < height; ++row) {
        // With bit 0x20 clear the file starts at the bottom row: for a height of 3, row 0 writes y
        // 2.
        const int y = topToBottom ? row : height - 1 - row;
        for (int column = 0; column < width; ++column) {
            const int x = rightToLeft ? width - 1 - column : column;
            const Pixel p = pixels[std::size_t(y) * width + x];
            // 0x00RRGGBB, low byte first, gives blue, green, red; at 32 bits the fourth byte is
            // always 0xFF, whatever the pixel holds.
            out.push_back(std::uint8_t(p));
            out.push_back(std::uint8_t(p >> 8));
            out.push_back(std::uint8_t(p >> 16));
            if (bytesPerPixel == 4)
                out.push_back(0xFF);
        }
    }
    return out;
}

bool writeTga(const char* path, const Pixel* pixels, int width, int height, const TgaWriteOptions& options)
{
    return writeBytes(path, encodeTga(pixels, width, height, options));
}
