#include "assets/tga.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "assets/byte_reader.h"
#include "base/regular_file.h"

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
    std::uint64_t end() const { return pixelOffset + std::uint64_t(rowBytes()) * std::uint64_t(height); }
};

std::string sizeText(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

std::string truncatedAt(std::uint64_t size, std::uint64_t needed)
{
    return "truncated at byte " + std::to_string(size) + " of the " + std::to_string(needed) + " it needs";
}

// Whether a file of fileSize bytes that starts with start (its first headerBytes, or all of
// it when shorter) holds a 24-bit uncompressed true-colour picture with pixels, of the size
// the caller needs (0 by 0: any), complete. Nothing but the header is read to know.
bool readLayout(const std::uint8_t* start, std::uint64_t fileSize, int neededWidth, int neededHeight,
                TgaLayout& layout, std::string& reason)
{
    if (fileSize == 0) {
        reason = "empty";
        return false;
    }
    if (fileSize < headerBytes) {
        reason = "truncated at byte " + std::to_string(fileSize) + ", inside its 18-byte header";
        return false;
    }
    ByteReader in{start, headerBytes};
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
    if (imageType != 2 || pixelDepth != 24) {
        reason = "not a TGA of type 2 at 24 bits (its header says type " + std::to_string(imageType) + " at " +
                 std::to_string(pixelDepth) + " bits)";
        return false;
    }
    // A negative size means nothing; an empty picture is of no use to any caller.
    if (layout.width <= 0 || layout.height <= 0) {
        reason = "no pixels (its header says " + sizeText(layout.width, layout.height) + ")";
        return false;
    }
    if (neededWidth > 0 && (layout.width != neededWidth || layout.height != neededHeight)) {
        reason = sizeText(layout.width, layout.height) + " where " + sizeText(neededWidth, neededHeight) +
                 " is needed";
        return false;
    }
    if (fileSize < layout.end()) {
        reason = truncatedAt(fileSize, layout.end());
        return false;
    }
    return true;
}

// The result block, or null with reason when it cannot be had: a picture the caller allowed
// at any size may still be too large for the memory there is, and that is no reason to end.
Pixel* allocatePixels(const TgaLayout& layout, std::string& reason)
{
    Pixel* pixels = new (std::nothrow) Pixel[std::size_t(layout.width) * std::size_t(layout.height)];
    if (!pixels)
        reason = "not enough memory for " + sizeText(layout.width, layout.height) + " pixels";
    return pixels;
}

// Stored row `row` (in file order) goes straight where the mirrors would move it: the same
// picture as converting first and swapping after, in one pass.
void placeRow(const std::uint8_t* stored, int row, Pixel* result, const TgaLayout& layout)
{
    const int destinationRow = layout.topToBottom ? row : layout.height - 1 - row;
    expandRow(stored, result + std::size_t(destinationRow) * layout.width, layout.width, layout.rightToLeft);
}

Pixel* finish(Pixel* result, const TgaLayout& layout, int* width, int* height, const std::string& reason,
              std::string* reasonOut)
{
    if (result) {
        if (width)
            *width = layout.width;
        if (height)
            *height = layout.height;
    } else if (reasonOut) {
        *reasonOut = reason;
    }
    return result;
}

Pixel* decode(const std::uint8_t* data, const TgaLayout& layout, std::string& reason)
{
    Pixel* result = allocatePixels(layout, reason);
    if (result)
        for (int row = 0; row < layout.height; ++row)
            placeRow(data + layout.pixelOffset + row * layout.rowBytes(), row, result, layout);
    return result;
}

// Reads the pixels a few rows at a time, so a load needs 64 KB besides the picture rather
// than a copy of the whole file.
Pixel* readPixels(int fd, const TgaLayout& layout, std::string& reason)
{
    const int rowsPerChunk = int(std::max<std::size_t>(1, (64 * 1024) / layout.rowBytes()));
    const std::size_t chunkBytes = rowsPerChunk * layout.rowBytes();
    std::unique_ptr<std::uint8_t[]> chunk(new (std::nothrow) std::uint8_t[chunkBytes]);
    std::unique_ptr<Pixel[]> result(allocatePixels(layout, reason));
    if (!chunk) {
        reason = "not enough memory to read it";
        return nullptr;
    }
    if (!result)
        return nullptr;
    for (int row = 0; row < layout.height; row += rowsPerChunk) {
        const int rows = std::min(rowsPerChunk, layout.height - row);
        const std::uint64_t offset = layout.pixelOffset + std::uint64_t(row) * layout.rowBytes();
        const std::size_t wanted = rows * layout.rowBytes();
        const std::int64_t got = readAt(fd, chunk.get(), wanted, std::int64_t(offset));
        if (got < 0) {
            reason = std::strerror(errno);
            return nullptr;
        }
        // A file that shrank since its size was taken is as short as it now is.
        if (std::uint64_t(got) < wanted) {
            reason = truncatedAt(offset + std::uint64_t(got), layout.end());
            return nullptr;
        }
        for (int r = 0; r < rows; ++r)
            placeRow(chunk.get() + r * layout.rowBytes(), row + r, result.get(), layout);
    }
    return result.release();
}

Pixel* load(const char* path, int neededWidth, int neededHeight, TgaLayout& layout, std::string& reason)
{
    const int fd = openRegularFile(path, reason);
    if (fd < 0)
        return nullptr;
    Pixel* result = nullptr;
    std::uint8_t header[headerBytes] = {};
    std::int64_t got = 0;
    const std::int64_t fileBytes = fileSize(fd);
    if (fileBytes < 0 || (got = readAt(fd, header, headerBytes, 0)) < 0) {
        reason = std::strerror(errno);
    } else {
        // The file's size says, before anything is allocated, whether the pixels the header
        // announces are all there; one shorter than a header is as long as what was read.
        const std::uint64_t size = std::size_t(got) < headerBytes ? std::uint64_t(got) : std::uint64_t(fileBytes);
        if (readLayout(header, size, neededWidth, neededHeight, layout, reason))
            result = readPixels(fd, layout, reason);
    }
    closeFile(fd);
    return result;
}

}  // namespace

Pixel* decodeTga(const std::uint8_t* data, std::size_t size, int* width, int* height, std::string* reason)
{
    TgaLayout layout;
    std::string why;
    Pixel* result = nullptr;
    // Checked before allocating: a short file never gets a block its header asks for.
    if (readLayout(data, size, 0, 0, layout, why))
        result = decode(data, layout, why);
    return finish(result, layout, width, height, why, reason);
}

Pixel* loadTga(const char* path, int* width, int* height, std::string* reason)
{
    TgaLayout layout;
    std::string why;
    Pixel* result = load(path, 0, 0, layout, why);
    return finish(result, layout, width, height, why, reason);
}

Pixel* loadTgaOfSize(const char* path, int width, int height, std::string& reason)
{
    TgaLayout layout;
    return load(path, width, height, layout, reason);
}
