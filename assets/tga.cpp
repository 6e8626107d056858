#include "assets/tga.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "assets/byte_reader.h"

static Pixel expandPixel(const std::uint8_t* p)
{
    return Pixel(p[0]) | Pixel(p[1]) << 8 | Pixel(p[2]) << 16;
}

// One stored row, 3 bytes a pixel (blue, green, red), to Pixels with a zero fourth byte,
// left to right or reversed. Plain on every processor: a vector form loaded the two pictures
// 0.1 ms sooner, once, in a start-up of some 70 ms.
static void expandRow(const std::uint8_t* source, Pixel* destination, int width, bool reversed)
{
    for (int x = 0; x < width; ++x)
        destination[reversed ? width - 1 - x : x] = expandPixel(source + 3 * x);
}

namespace {

constexpr std::size_t headerBytes = 18;

// Where a picture's pixels are in its file and how they are stored.
struct TgaLayout {
    int width = 0, height = 0;
    bool rightToLeft = false, topToBottom = false;
    std::size_t pixelOffset = 0;  // past the header, the ID and the colour map

    std::size_t rowBytes() const { return std::size_t(width) * 3; }
    std::size_t end() const { return pixelOffset + rowBytes() * std::size_t(height); }
};

// False for anything but a 24-bit uncompressed true-colour picture with pixels.
bool readHeader(const std::uint8_t* header, TgaLayout& layout)
{
    ByteReader in{header, headerBytes};
    const std::uint8_t idLength = in.u8();
    in.u8();  // colour map type: the map is skipped by its length alone
    const std::uint8_t imageType = in.u8();
    readU16(in);  // first colour map entry
    const std::uint16_t colourMapLength = readU16(in);
    const std::uint8_t colourMapEntryBits = in.u8();
    readU16(in);  // x origin
    readU16(in);  // y origin
    layout.width = std::int16_t(readU16(in));
    layout.height = std::int16_t(readU16(in));
    const std::uint8_t pixelDepth = in.u8();
    const std::uint8_t descriptor = in.u8();
    layout.rightToLeft = descriptor & 0x10;
    layout.topToBottom = descriptor & 0x20;
    layout.pixelOffset = headerBytes + idLength + std::size_t(colourMapLength) * ((colourMapEntryBits + 7) / 8);
    // A negative size means nothing; an empty picture is of no use to any caller.
    return imageType == 2 && pixelDepth == 24 && layout.width > 0 && layout.height > 0;
}

// Stored row `row` (in file order) goes straight where the mirrors would move it: the same
// picture as converting first and swapping after, in one pass.
void placeRow(const std::uint8_t* stored, int row, Pixel* result, const TgaLayout& layout)
{
    const int destinationRow = layout.topToBottom ? row : layout.height - 1 - row;
    expandRow(stored, result + std::size_t(destinationRow) * layout.width, layout.width, layout.rightToLeft);
}

void reportSize(const TgaLayout& layout, int* width, int* height)
{
    if (width)
        *width = layout.width;
    if (height)
        *height = layout.height;
}

}  // namespace

Pixel* decodeTga(const std::uint8_t* data, std::size_t size, int* width, int* height)
{
    TgaLayout layout;
    // Checked before allocating: a short file never gets a block its header asks for.
    if (size < headerBytes || !readHeader(data, layout) || size < layout.end())
        return nullptr;
    Pixel* result = new Pixel[std::size_t(layout.width) * layout.height];
    for (int row = 0; row < layout.height; ++row)
        placeRow(data + layout.pixelOffset + row * layout.rowBytes(), row, result, layout);
    reportSize(layout, width, height);
    return result;
}

// Reads the pixels a few rows at a time, so a load needs 64 KB besides the picture rather
// than a copy of the whole file.
static Pixel* readPixels(std::FILE* file, const TgaLayout& layout)
{
    if (fseeko(file, off_t(layout.pixelOffset), SEEK_SET) != 0)
        return nullptr;
    const int rowsPerChunk = int(std::max<std::size_t>(1, (64 * 1024) / layout.rowBytes()));
    std::unique_ptr<std::uint8_t[]> chunk(new std::uint8_t[rowsPerChunk * layout.rowBytes()]);
    std::unique_ptr<Pixel[]> result(new Pixel[std::size_t(layout.width) * layout.height]);
    for (int row = 0; row < layout.height; row += rowsPerChunk) {
        const int rows = std::min(rowsPerChunk, layout.height - row);
        // A file that shrank since its size was taken is as short as it now is.
        if (std::fread(chunk.get(), layout.rowBytes(), std::size_t(rows), file) != std::size_t(rows))
            return nullptr;
        for (int r = 0; r < rows; ++r)
            placeRow(chunk.get() + r * layout.rowBytes(), row + r, result.get(), layout);
    }
    return result.release();
}

Pixel* loadTga(const char* path, int* width, int* height)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return nullptr;
    Pixel* result = nullptr;
    struct stat info;
    std::uint8_t header[headerBytes];
    TgaLayout layout;
    // Only regular files, whose size says before anything is allocated whether the pixels
    // the header announces are all there.
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) &&
        std::fread(header, 1, headerBytes, file) == headerBytes && readHeader(header, layout) &&
        std::uint64_t(info.st_size) >= layout.end())
        result = readPixels(file, layout);
    std::fclose(file);
    if (result)
        reportSize(layout, width, height);
    return result;
}
