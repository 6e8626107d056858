#pragma once
#include "core/pixel.h"

// Reads an uncompressed 24-bit true-colour TGA picture. Returns a new block of
// width x height Pixels, top row first, fourth byte 0, owned by the caller; null when the
// file cannot be opened or is of another kind. width and height, when given, receive the size.
Pixel* loadTga(const char* path, int* width = nullptr, int* height = nullptr);
