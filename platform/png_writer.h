#pragma once
#include <cstdint>

// Writes an 8-bit RGB PNG from rows of width * 3 bytes (R, G, B). The file appears under
// path only once it is complete: it is written beside it and renamed. False on any failure,
// with nothing left under path.
bool writePngRgb(const char* path, const std::uint8_t* rgb, int width, int height);
