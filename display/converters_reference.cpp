/*
 * Converts rows one pixel at a time, taking red, green and blue from bits 16 to 23, 8 to 15 and 0
 * to 7 of each Pixel and either storing them as bytes in the format's order or packing them into
 * 16 bits with the low bits of each channel dropped.
 */
#include "display/converters_reference.h"

#include <cstring>

namespace reference {

static std::uint32_t red(Pixel p) { return (p >> 16) & 0xFF; }
static std::uint32_t green(Pixel p) { return (p >> 8) & 0xFF; }
static std::uint32_t blue(Pixel p) { return p & 0xFF; }

// Multi-byte values go out little-endian, as the display's masks describe them.
static void store16(std::uint8_t* destination, std::uint32_t v)
{
    // Low byte first: 0xF800 is stored as the bytes 0x00, 0xF8.
    destination[0] = std::uint8_t(v);
    destination[1] = std::uint8_t(v >> 8);
}

void convertRgb32(const Pixel* source, std::uint8_t* destination, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i)
        std::memcpy(destination + 4 * i, &source[i], 4);  // fourth byte included
}

void convertBgr32(const Pixel* source, std::uint8_t* destination, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        const Pixel p = source[i];
        destination[4 * i] = std::uint8_t(red(p));
        destination[4 * i + 1] = std::uint8_t(green(p));
        destination[4 * i + 2] = std::uint8_t(blue(p));
        // bgr32's fourth byte is zero, unlike abgr32's 255.
        destination[4 * i + 3] = 0;
    }
}

void convertAbgr32(const Pixel* source, std::uint8_t* destination, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        const Pixel p = source[i];
        destination[4 * i] = std::uint8_t(red(p));
        destination[4 * i + 1] = std::uint8_t(green(p));
        destination[4 * i + 2] = std::uint8_t(blue(p));
        destination[4 * i + 3] = 0xFF;  // opaque, whatever the source's fourth byte
    }
}

void convertRgb24(const Pixel* source, std::uint8_t* destination, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        const Pixel p = source[i];
        // Blue goes first so that the three bytes, read little-endian, hold red in bits 16 to 23,
        // matching the mask 0xFF0000.
        destination[3 * i] = std::uint8_t(blue(p));
        destination[3 * i + 1] = std::uint8_t(green(p));
        destination[3 * i + 2] = std::uint8_t(red(p));
    }
}

void convertBgr24(const Pixel* source, std::uint8_t* destination, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        const Pixel p = source[i];
        destination[3 * i] = std::uint8_t(red(p));
        destination[3 * i + 1] = std::uint8_t(green(p));
        destination[3 * i + 2] = std::uint8_t(blue(p));
    }
}

void convertRgb565(const Pixel* source, std::uint8_t* destination, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        const Pixel p = source[i];
        // Red keeps its top 5 bits, green its top 6, blue its top 5; for the Pixel 0xFF8040, red
        // 0xFF >> 3 = 31 goes to bit 11, green 0x80 >> 2 = 32 to bit 5, blue 0x40 >> 3 = 8, giving
        // 0xFC08.
        store16(destination + 2 * i, (red(p) >> 3) << 11 | (green(p) >> 2) << 5 | blue(p) >> 3);
    }
}

void convertBgr565(const Pixel* source, std::uint8_t* destination, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        const Pixel p = source[i];
        // The same packing with red and blue swapped, so blue lands in bits 11 to 15.
        store16(destination + 2 * i, (blue(p) >> 3) << 11 | (green(p) >> 2) << 5 | red(p) >> 3);
    }
}

void convertRgb555(const Pixel* source, std::uint8_t* destination, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        const Pixel p = source[i];
        // Green loses three bits here, not two, so each channel takes 5 bits and bit 15 stays
        // zero; 0xFF8040 becomes 31 << 10 | 16 << 5 | 8 = 0x7E08.
        store16(destination + 2 * i, (red(p) >> 3) << 10 | (green(p) >> 3) << 5 | blue(p) >> 3);
    }
}

void convertBgr555(const Pixel* source, std::uint8_t* destination, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        const Pixel p = source[i];
        store16(destination + 2 * i, (blue(p) >> 3) << 10 | (green(p) >> 3) << 5 | red(p) >> 3);
    }
}

}  // namespace reference
