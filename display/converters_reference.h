#pragma once
#include <cstdint>

#include "base/pixel.h"

// The converters one pixel at a time, exactly as their formulas read: the measure every
// vector version is tested against, and what those use for the last pixels of a row.
namespace reference {
void convertRgb32(const Pixel* source, std::uint8_t* destination, std::int32_t count);
void convertBgr32(const Pixel* source, std::uint8_t* destination, std::int32_t count);
void convertRgb24(const Pixel* source, std::uint8_t* destination, std::int32_t count);
void convertBgr24(const Pixel* source, std::uint8_t* destination, std::int32_t count);
void convertRgb565(const Pixel* source, std::uint8_t* destination, std::int32_t count);
void convertBgr565(const Pixel* source, std::uint8_t* destination, std::int32_t count);
void convertRgb555(const Pixel* source, std::uint8_t* destination, std::int32_t count);
void convertBgr555(const Pixel* source, std::uint8_t* destination, std::int32_t count);
void convertAbgr32(const Pixel* source, std::uint8_t* destination, std::int32_t count);
}  // namespace reference
