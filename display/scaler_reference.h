#pragma once
#include <cstdint>

#include "base/pixel.h"

// The scaler's row kernels one pixel at a time, exactly as their formulas read (see
// ScalerKernels in display/scaler.h): the measure the vector forms are tested against, and
// what those use for the last pixels of a row.
namespace reference {
Pixel mixPixels(Pixel first, Pixel second, std::uint32_t weight);
void repeatPixels(const Pixel* source, Pixel* destination, std::int32_t count, std::int32_t factor);
void spreadPixels(const Pixel* source, Pixel* destination, const std::uint16_t* runs, const std::uint8_t* weights,
                  std::int32_t count);
void blendRows(const Pixel* top, const Pixel* bottom, Pixel* destination, std::int32_t weight, std::int32_t count);
}  // namespace reference
