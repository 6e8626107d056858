#pragma once
#include <cstddef>
#include <cstdint>

#include "base/pixel.h"

// Writes count pixels of one row at destination in the display's format. Reads exactly
// count source pixels, writes exactly count * bytes-per-pixel bytes, never writes the source.
using PixelConverter = void (*)(const Pixel* source, std::uint8_t* destination, std::int32_t count);

// The converter for exactly this bit count and these channel masks, or null when the
// display's format is not one we can write.
PixelConverter chooseConverter(int bits, std::uint32_t redMask, std::uint32_t greenMask,
                               std::uint32_t blueMask);

// The accepted formats by the names the command line uses (rgb32, bgr32, rgb24, bgr24,
// rgb565, bgr565, rgb555, bgr555), with what chooseConverter matches them by.
struct PixelFormat {
    const char* name;
    int bits;
    std::uint32_t redMask, greenMask, blueMask;
    PixelConverter converter;
};
extern const PixelFormat pixelFormats[8];
// Null when name is none of them.
const PixelFormat* findPixelFormat(const char* name);

// The block copy under convertRgb32: byteCount bytes, any alignment, no overlap.
void fastCopy(void* destination, const void* source, std::size_t byteCount);

void convertRgb32(const Pixel* source, std::uint8_t* destination, std::int32_t count);  // word as is
void convertBgr32(const Pixel* source, std::uint8_t* destination, std::int32_t count);  // 0x00BBGGRR
void convertRgb24(const Pixel* source, std::uint8_t* destination, std::int32_t count);  // bytes B, G, R
void convertBgr24(const Pixel* source, std::uint8_t* destination, std::int32_t count);  // bytes R, G, B
void convertRgb565(const Pixel* source, std::uint8_t* destination, std::int32_t count);
void convertBgr565(const Pixel* source, std::uint8_t* destination, std::int32_t count);
void convertRgb555(const Pixel* source, std::uint8_t* destination, std::int32_t count);
void convertBgr555(const Pixel* source, std::uint8_t* destination, std::int32_t count);
