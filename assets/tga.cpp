#include "assets/tga.h"

#include <cstring>

#include "assets/byte_reader.h"

// The largest file a valid picture can need: header, 255 ID bytes, 65535 colour map
// entries of up to 32 bytes, 32767 x 32767 pixels. Nothing beyond is ever read.
static constexpr std::size_t maxTgaBytes =
    18 + 255 + std::size_t(65535) * 32 + std::size_t(32767) * 32767 * 3;

// One stored row, 3 bytes a pixel (blue, green, red), to Pixels with a zero fourth byte.
static void expandRow(const std::uint8_t* source, Pixel* destination, int width)
{
    // A 4-byte load reaches into the next pixel's blue byte, which the mask drops; the last
    // pixel is read byte by byte so the load never leaves the row.
    for (int x = 0; x + 1 < width; ++x) {
        std::uint32_t v;
        std::memcpy(&v, source + 3 * x, 4);
        destination[x] = v & 0x00FFFFFF;
    }
    const std::uint8_t* last = source + 3 * (width - 1);
    destination[width - 1] = Pixel(last[0]) | Pixel(last[1]) << 8 | Pixel(last[2]) << 16;
}

static void expandRowReversed(const std::uint8_t* source, Pixel* destination, int width)
{
    for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = source + 3 * x;
        destination[width - 1 - x] = Pixel(p[0]) | Pixel(p[1]) << 8 | Pixel(p[2]) << 16;
    }
}

Pixel* decodeTga(const std::uint8_t* data, std::size_t size, int* width, int* height)
{
    ByteReader in{data, size};
    const std::uint8_t idLength = in.u8();
    in.u8();  // colour map type: the map is skipped by its length alone
    const std::uint8_t imageType = in.u8();
    readU16(in);  // first colour map entry
    const std::uint16_t colourMapLength = readU16(in);
    const std::uint8_t colourMapEntryBits = in.u8();
    readU16(in);  // x origin
    readU16(in);  // y origin
    const int w = std::int16_t(readU16(in));
    const int h = std::int16_t(readU16(in));
    const std::uint8_t pixelDepth = in.u8();
    const std::uint8_t descriptor = in.u8();
    if (in.failed || imageType != 2 || pixelDepth != 24)
        return nullptr;
    // A negative size means nothing; an empty picture is of no use to any caller.
    if (w <= 0 || h <= 0)
        return nullptr;
    if (!in.skip(idLength + std::size_t(colourMapLength) * ((colourMapEntryBits + 7) / 8)))
        return nullptr;
    // Checked before allocating: a short file never gets a block its header asks for.
    const std::size_t rowBytes = std::size_t(w) * 3;
    const std::uint8_t* pixels = in.take(rowBytes * std::size_t(h));
    if (!pixels)
        return nullptr;

    Pixel* result = new Pixel[std::size_t(w) * h];
    const bool rightToLeft = descriptor & 0x10;
    const bool topToBottom = descriptor & 0x20;
    // Placing each stored row straight where the mirrors would move it gives the same
    // picture as converting first and swapping after, in one pass.
    for (int row = 0; row < h; ++row) {
        const int destinationRow = topToBottom ? row : h - 1 - row;
        Pixel* destination = result + std::size_t(destinationRow) * w;
        if (rightToLeft)
            expandRowReversed(pixels + row * rowBytes, destination, w);
        else
            expandRow(pixels + row * rowBytes, destination, w);
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
    return result;
}

Pixel* loadTga(const char* path, int* width, int* height)
{
    FileBytes file;
    if (!readFilePrefix(path, maxTgaBytes, file))
        return nullptr;
    return decodeTga(file.data.get(), file.size, width, height);
}
