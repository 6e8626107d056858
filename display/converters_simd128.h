#pragma once
#include <cstdint>

#include "base/cpu.h"
#include "base/pixel.h"

// The 128-bit converters: SSSE3 intrinsics, which build for x86-64 and for WebAssembly SIMD
// (see base/cpu.h), each named after its format and the level it needs. Each converts whole
// batches and hands the rest of the row to the plain version, so a pixel's bytes never
// depend on where it falls in the row.
#ifdef BRINKHOEF_SIMD128
namespace simd128 {
void convertBgr32(const Pixel* source, std::uint8_t* destination, std::int32_t count);
void convertAbgr32(const Pixel* source, std::uint8_t* destination, std::int32_t count);
void convertRgb24(const Pixel* source, std::uint8_t* destination, std::int32_t count);
void convertBgr24(const Pixel* source, std::uint8_t* destination, std::int32_t count);
void convertRgb565(const Pixel* source, std::uint8_t* destination, std::int32_t count);
void convertBgr565(const Pixel* source, std::uint8_t* destination, std::int32_t count);
void convertRgb555(const Pixel* source, std::uint8_t* destination, std::int32_t count);
void convertBgr555(const Pixel* source, std::uint8_t* destination, std::int32_t count);
}  // namespace simd128
#endif
