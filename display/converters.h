#pragma once
#include <cstdint>
#include <span>

#include "base/cpu.h"
#include "base/pixel.h"

// Writes count pixels of one row at destination in the display's format. Reads exactly
// count source pixels, writes exactly count * bytes-per-pixel bytes, never writes the source.
using PixelConverter = void (*)(const Pixel* source, std::uint8_t* destination, std::int32_t count);

// One way of converting into a format: the plain one or a vector kernel of some CPU level.
// All of a format's kernels write the same bytes.
struct ConverterKernel {
    CpuLevel level;
    PixelConverter convert;
};

// The accepted formats by the names the command line uses (rgb32, bgr32, rgb24, bgr24,
// rgb565, bgr565, rgb555, bgr555, abgr32), with what chooseConverter matches them by. Only
// abgr32, the bytes R, G, B, 255 a browser's canvas takes, has an alpha channel: it is always
// opaque.
struct PixelFormat {
    const char* name;
    int bits;
    std::uint32_t redMask, greenMask, blueMask, alphaMask;
    std::span<const ConverterKernel> kernels;  // plain first, then by rising level
};
extern const PixelFormat pixelFormats[9];
// Null when name is none of them.
const PixelFormat* findPixelFormat(const char* name);

// The converter for exactly this bit count and these channel masks: the best kernel of that
// format that cpuRuns. Null when the display's format is not one we can write.
PixelConverter chooseConverter(int bits, std::uint32_t redMask, std::uint32_t greenMask,
                               std::uint32_t blueMask, std::uint32_t alphaMask = 0);
