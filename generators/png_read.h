#pragma once
#include <cstdint>
#include <string>
#include <vector>

// An 8-bit RGB picture read back from a PNG file, rows of width * 3 bytes.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// False when the file is missing or not a PNG.
bool readPngRgb(const std::string& path, RgbImage& image);
