/*
 * Plain per-pixel forms of the scaler's row kernels: repeatPixels and spreadPixels copy pixels
 * into runs, and mixPixels blends a pixel pair for spreadPixels and blendRows.
 */
#include "display/scaler_reference.h"

namespace reference {

Pixel mixPixels(Pixel first, Pixel second, std::uint32_t weight)
{
    Pixel out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t a = first >> shift & 0xFF, b = second >> shift & 0xFF;
        // Each byte is mixed on its own and rounded. For example, 0 and 255 at weight 128 give
        // (255 * 128 + 128) >> 8 = 128.
        out |= ((a * (256 - weight) + b * weight + 128) >> 8) << shift;
    }
    return out;
}

void repeatPixels(const Pixel* source, Pixel* destination, std::int32_t count, std::int32_t factor)
{
    for (std::int32_t j = 0; j < count; ++j)
        for (std::int32_t k = 0; k < factor; ++k)
            *destination++ = source[j];
}

void spreadPixels(const Pixel* source, Pixel* destination, const std::uint16_t* runs, const std::uint8_t* weights,
                  std::int32_t count)
{
    for (std::int32_t j = 0; j < count; ++j) {
        for (int k = 0; k < runs[j]; ++k)
            *destination++ = source[j];
        // The mixed pixel reads source[j + 1], which is past the counted pixels when the last one
        // is weighted.
        if (weights[j])
            *destination++ = mixPixels(source[j], source[j + 1], weights[j]);
    }
}

void blendRows(const Pixel* top, const Pixel* bottom, Pixel* destination, std::int32_t weight, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i)
        destination[i] = mixPixels(top[i], bottom[i], std::uint32_t(weight));
}

}  // namespace reference
