#include "display/converters.h"

#include <cstring>

#include "display/converter_kernels.h"
#include "display/converters_reference.h"

void fastCopy(void* destination, const void* source, std::size_t byteCount)
{
    // The C library's copy already moves whole cache lines with the widest registers there are.
    std::memcpy(destination, source, byteCount);
}

// The widest kernel for this format that the processor runs, else the plain version.
static PixelConverter fastest(const char* format, PixelConverter plain)
{
    PixelConverter best = plain;
    for (const ConverterKernel& k : converterKernels())
        if (std::strcmp(k.format, format) == 0 && k.supported())
            best = k.convert;
    return best;
}

void convertRgb32(const Pixel* source, std::uint8_t* destination, std::int32_t count)
{
    if (count > 0)
        fastCopy(destination, source, std::size_t(count) * 4);
}

void convertBgr32(const Pixel* source, std::uint8_t* destination, std::int32_t count)
{
    static const PixelConverter convert = fastest("bgr32", reference::convertBgr32);
    convert(source, destination, count);
}

void convertRgb24(const Pixel* source, std::uint8_t* destination, std::int32_t count)
{
    static const PixelConverter convert = fastest("rgb24", reference::convertRgb24);
    convert(source, destination, count);
}

void convertBgr24(const Pixel* source, std::uint8_t* destination, std::int32_t count)
{
    static const PixelConverter convert = fastest("bgr24", reference::convertBgr24);
    convert(source, destination, count);
}

void convertRgb565(const Pixel* source, std::uint8_t* destination, std::int32_t count)
{
    static const PixelConverter convert = fastest("rgb565", reference::convertRgb565);
    convert(source, destination, count);
}

void convertBgr565(const Pixel* source, std::uint8_t* destination, std::int32_t count)
{
    static const PixelConverter convert = fastest("bgr565", reference::convertBgr565);
    convert(source, destination, count);
}

void convertRgb555(const Pixel* source, std::uint8_t* destination, std::int32_t count)
{
    static const PixelConverter convert = fastest("rgb555", reference::convertRgb555);
    convert(source, destination, count);
}

void convertBgr555(const Pixel* source, std::uint8_t* destination, std::int32_t count)
{
    static const PixelConverter convert = fastest("bgr555", reference::convertBgr555);
    convert(source, destination, count);
}

const PixelFormat pixelFormats[8] = {
    {"rgb32", 32, 0xFF0000, 0xFF00, 0xFF, convertRgb32},  {"bgr32", 32, 0xFF, 0xFF00, 0xFF0000, convertBgr32},
    {"rgb24", 24, 0xFF0000, 0xFF00, 0xFF, convertRgb24},  {"bgr24", 24, 0xFF, 0xFF00, 0xFF0000, convertBgr24},
    {"rgb565", 16, 0xF800, 0x7E0, 0x1F, convertRgb565},   {"bgr565", 16, 0x1F, 0x7E0, 0xF800, convertBgr565},
    {"rgb555", 16, 0x7C00, 0x3E0, 0x1F, convertRgb555},   {"bgr555", 16, 0x1F, 0x3E0, 0x7C00, convertBgr555},
};

const PixelFormat* findPixelFormat(const char* name)
{
    for (const PixelFormat& f : pixelFormats)
        if (std::strcmp(f.name, name) == 0)
            return &f;
    return nullptr;
}

PixelConverter chooseConverter(int bits, std::uint32_t redMask, std::uint32_t greenMask,
                               std::uint32_t blueMask)
{
    for (const PixelFormat& f : pixelFormats)
        if (f.bits == bits && f.redMask == redMask && f.greenMask == greenMask && f.blueMask == blueMask)
            return f.converter;
    return nullptr;
}
