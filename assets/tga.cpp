#include "assets/tga.h"


#include "assets/byte_reader.h"

// The largest file a valid picture can need: header, 255 ID bytes, 65535 colour map
// entries of up to 32 bytes, 32767 x 32767 pixels. Nothing beyond is ever read.
static constexpr std::size_t maxTgaBytes =
    18 + 255 + std::size_t(65535) * 32 + std::size_t(32767) * 32767 * 3;

static Pixel expandPixel(const std::uint8_t* p)
{
    return Pixel(p[0]) | Pixel(p[1]) << 8 | Pixel(p[2]) << 16;
}

// One stored row, 3 bytes a pixel (blue, green, red), to Pixels with a zero fourth byte,
// left to right or reversed. The plain form, and the rest of each row in the fast one.
static void expandRowPlain(const std::uint8_t* source, Pixel* destination, int width, bool reversed, int from)
{
    for (int x = from; x < width; ++x)
        destination[reversed ? width - 1 - x : x] = expandPixel(source + 3 * x);
}

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// Four pixels per shuffle; loads stay 16 bytes inside the row, the rest goes the plain way.
__attribute__((target("ssse3"))) static void expandRowSsse3(const std::uint8_t* source, Pixel* destination,
                                                             int width, bool reversed)
{
    const __m128i forward = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i backward = _mm_setr_epi8(9, 10, 11, -1, 6, 7, 8, -1, 3, 4, 5, -1, 0, 1, 2, -1);
    int x = 0;
    if (reversed) {
        for (; 3 * x + 16 <= 3 * width; x += 4) {
            const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 3 * x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + width - 4 - x), _mm_shuffle_epi8(stored, backward));
        }
    } else {
        for (; 3 * x + 16 <= 3 * width; x += 4) {
            const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 3 * x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + x), _mm_shuffle_epi8(stored, forward));
        }
    }
    expandRowPlain(source, destination, width, reversed, x);
}

static void expandRow(const std::uint8_t* source, Pixel* destination, int width, bool reversed)
{
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3)
        expandRowSsse3(source, destination, width, reversed);
    else
        expandRowPlain(source, destination, width, reversed, 0);
}
#else
static void expandRow(const std::uint8_t* source, Pixel* destination, int width, bool reversed)
{
    expandRowPlain(source, destination, width, reversed, 0);
}
#endif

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
        expandRow(pixels + row * rowBytes, destination, w, rightToLeft);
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
