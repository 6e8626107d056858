#include "display/converters.h"

#include <cstring>

// Plain per-pixel versions; the hot loops get their vector forms with the display work.

void fastCopy(void* destination, const void* source, std::size_t byteCount)
{
    std::memcpy(destination, source, byteCount);
}

void convertRgb32(const Pixel* source, std::uint8_t* destination, std::int32_t count)
{
    if (count > 0)
        fastCopy(destination, source, std::size_t(count) * 4);
}

void convertBgr32(const Pixel* source, std::uint8_t* destination, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        const Pixel p = source[i];
        const std::uint32_t w = (p & 0xFF00) | ((p >> 16) & 0xFF) | ((p & 0xFF) << 16);
        std::memcpy(destination + 4 * i, &w, 4);
    }
}

void convertRgb24(const Pixel* source, std::uint8_t* destination, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        const Pixel p = source[i];
        destination[3 * i] = std::uint8_t(p);
        destination[3 * i + 1] = std::uint8_t(p >> 8);
        destination[3 * i + 2] = std::uint8_t(p >> 16);
    }
}

void convertBgr24(const Pixel* source, std::uint8_t* destination, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        const Pixel p = source[i];
        destination[3 * i] = std::uint8_t(p >> 16);
        destination[3 * i + 1] = std::uint8_t(p >> 8);
        destination[3 * i + 2] = std::uint8_t(p);
    }
}

static void store16(std::uint8_t* destination, std::uint32_t v)
{
    destination[0] = std::uint8_t(v);
    destination[1] = std::uint8_t(v >> 8);
}

void convertRgb565(const Pixel* source, std::uint8_t* destination, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        const Pixel p = source[i];
        store16(destination + 2 * i,
                (((p >> 16) & 0xFF) >> 3) << 11 | (((p >> 8) & 0xFF) >> 2) << 5 | (p & 0xFF) >> 3);
    }
}

void convertBgr565(const Pixel* source, std::uint8_t* destination, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        const Pixel p = source[i];
        store16(destination + 2 * i,
                ((p & 0xFF) >> 3) << 11 | (((p >> 8) & 0xFF) >> 2) << 5 | ((p >> 16) & 0xFF) >> 3);
    }
}

void convertRgb555(const Pixel* source, std::uint8_t* destination, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        const Pixel p = source[i];
        store16(destination + 2 * i,
                (((p >> 16) & 0xFF) >> 3) << 10 | (((p >> 8) & 0xFF) >> 3) << 5 | (p & 0xFF) >> 3);
    }
}

void convertBgr555(const Pixel* source, std::uint8_t* destination, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        const Pixel p = source[i];
        store16(destination + 2 * i,
                ((p & 0xFF) >> 3) << 10 | (((p >> 8) & 0xFF) >> 3) << 5 | ((p >> 16) & 0xFF) >> 3);
    }
}

const PixelFormat pixelFormats[8] = {
    {"rgb32", 32, 0xFF0000, 0xFF00, 0xFF, convertRgb32},  {"bgr32", 32, 0xFF, 0xFF00, 0xFF0000, convertBgr32},
    {"rgb24", 24, 0xFF0000, 0xFF00, 0xFF, convertRgb24},  {"bgr24", 24, 0xFF, 0xFF00, 0xFF0000, convertBgr24},
    {"rgb565", 16, 0xF800, 0x7E0, 0x1F, convertRgb565},   {"bgr565", 16, 0x1F, 0x7E0, 0xF800, convertBgr565},
    {"rgb555", 16, 0x7C00, 0x3E0, 0x1F, convertRgb555},   {"bgr555", 16, 0x1F, 0x3E0, 0x7C00, convertBgr555},
};

const PixelFormat* findPixelFormat(const char* name)
{
    for (const PixelFormat& f : pixelFormats)
        if (std::strcmp(f.name, name) == 0)
            return &f;
    return nullptr;
}

PixelConverter chooseConverter(int bits, std::uint32_t redMask, std::uint32_t greenMask,
                               std::uint32_t blueMask)
{
    for (const PixelFormat& f : pixelFormats)
        if (f.bits == bits && f.redMask == redMask && f.greenMask == greenMask && f.blueMask == blueMask)
            return f.converter;
    return nullptr;
}
