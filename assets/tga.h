#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/pixel.h"

// Reads an uncompressed 24-bit true-colour TGA picture (image type 2, 24 bits per pixel).
// Returns a new[] block of width x height Pixels, top row first, each row left to right,
// fourth byte 0, owned by the caller; null when the file cannot be opened, is not a regular
// file, is of another kind, has no pixels, is shorter than its header announces, or its
// pixels cannot be held. width and height, when given, receive the size (set only on
// success); reason, when given, a few words on why there is no picture (set only on failure).
Pixel* loadTga(const char* path, int* width = nullptr, int* height = nullptr, std::string* reason = nullptr);

// The same for a caller that needs one size: a picture of any other is refused from its
// header, before a pixel is allocated or read, with "WxH where NxM is needed" in reason.
// The size is a parameter rather than a check after the load because only the reader sees
// the header before the allocation that a hostile one would make huge.
Pixel* loadTgaOfSize(const char* path, int width, int height, std::string& reason);

// The same as loadTga from a block of bytes already in memory, with the same reasons.
Pixel* decodeTga(const std::uint8_t* data, std::size_t size, int* width = nullptr, int* height = nullptr,
                 std::string* reason = nullptr);
