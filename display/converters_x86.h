#pragma once
#include <cstdint>

#include "base/cpu.h"
#include "base/pixel.h"

// The vector converters for x86-64, each named after its format and the level it needs. The
// SSE2 and SSSE3 ones also build for WebAssembly with SIMD (see base/cpu.h).
// Each converts whole batches and hands the rest of the row to the plain version, so a
// pixel's bytes never depend on where it falls in the row.
#ifdef BRINKHOEF_SSE_VARIANTS
namespace x86 {
void convertBgr32Ssse3(const Pixel* source, std::uint8_t* destination, std::int32_t count);
void convertAbgr32Ssse3(const Pixel* source, std::uint8_t* destination, std::int32_t count);
void convertRgb24Ssse3(const Pixel* source, std::uint8_t* destination, std::int32_t count);
void convertBgr24Ssse3(const Pixel* source, std::uint8_t* destination, std::int32_t count);
void convertRgb565Ssse3(const Pixel* source, std::uint8_t* destination, std::int32_t count);
void convertBgr565Ssse3(const Pixel* source, std::uint8_t* destination, std::int32_t count);
void convertRgb555Ssse3(const Pixel* source, std::uint8_t* destination, std::int32_t count);
void convertBgr555Ssse3(const Pixel* source, std::uint8_t* destination, std::int32_t count);
}  // namespace x86
#endif
