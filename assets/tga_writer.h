#pragma once
#include <cstdint>
#include <vector>

#include "base/pixel.h"

struct TgaWriteOptions {
    std::uint8_t descriptor = 0x00;        // 0x20: rows top to bottom, 0x10: right to left
    std::vector<std::uint8_t> id;          // image ID bytes, at most 255
    std::uint16_t colourMapLength = 0;     // entries of filler written between ID and pixels
    std::uint8_t colourMapEntryBits = 0;
    std::uint8_t imageType = 2;            // others only to make files a reader must refuse
    std::uint8_t pixelDepth = 24;          // 24, or 32 (with a fourth byte 0xFF)
};

// An uncompressed TGA file of the picture (width x height Pixels, top row first), its
// pixels stored in the order the descriptor announces.
std::vector<std::uint8_t> encodeTga(const Pixel* pixels, int width, int height,
                                    const TgaWriteOptions& options = {});
// The same, written to path. False when the file cannot be written.
bool writeTga(const char* path, const Pixel* pixels, int width, int height,
              const TgaWriteOptions& options = {});
