#pragma once
#include <cstdint>

#include "base/cpu.h"
#include "base/pixel.h"

// The scaler's row kernels in 128-bit vectors (SSE2, which WebAssembly SIMD runs too), each
// the same bytes as its plain form in display/scaler_reference.h.
#ifdef BRINKHOEF_SIMD128
namespace simd128 {
void repeatPixels(const Pixel* source, Pixel* destination, std::int32_t count, std::int32_t factor);
void spreadPixels(const Pixel* source, Pixel* destination, const std::uint16_t* runs, const std::uint8_t* weights,
                  std::int32_t count);
void blendRows(const Pixel* top, const Pixel* bottom, Pixel* destination, std::int32_t weight, std::int32_t count);
}  // namespace simd128
#endif
