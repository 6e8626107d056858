#pragma once
#include <cstddef>
#include <cstdint>

#include "base/pixel.h"

// Reads an uncompressed 24-bit true-colour TGA picture (image type 2, 24 bits per pixel).
// Returns a new[] block of width x height Pixels, top row first, each row left to right,
// fourth byte 0, owned by the caller; null when the file cannot be opened, is of another
// kind, has no pixels, or is shorter than its header announces. width and height, when
// given, receive the size (set only on success): callers must check it is the one they need.
Pixel* loadTga(const char* path, int* width = nullptr, int* height = nullptr);

// The same from a block of bytes already in memory.
Pixel* decodeTga(const std::uint8_t* data, std::size_t size, int* width = nullptr, int* height = nullptr);
