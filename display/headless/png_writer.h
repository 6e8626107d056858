#pragma once
#include <cstdint>
#include <string>

// Writes an 8-bit RGB PNG from rows of width * 3 bytes (R, G, B). The file appears under
// path only once it is complete. False on any failure, with nothing left under path and,
// when reason is given, a few words on what went wrong.
bool writePngRgb(const std::string& path, const std::uint8_t* rgb, int width, int height,
                 std::string* reason = nullptr);
