// Any bytes at all through the TGA reader: it must refuse or read them without ever leaving
// the input or its own blocks.
#include <cstddef>
#include <cstdint>

#include "assets/tga.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    int width = 0, height = 0;
    Pixel* pixels = decodeTga(data, size, &width, &height);
    if (pixels) {
        // Touch the first and last pixel so a wrong size shows as an overflow.
        const std::size_t count = std::size_t(width) * std::size_t(height);
        if ((pixels[0] | pixels[count - 1]) >> 24)
            __builtin_trap();  // the fourth byte is always 0
        delete[] pixels;
    }
    return 0;
}
