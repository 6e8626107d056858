/*
 * Lists each accepted pixel format with its masks and its converter kernels, and finds a format
 * either by name or by bit count and exact masks. Each format's kernel table starts with the plain
 * converter and, when BRINKHOEF_SIMD128 is defined, adds an SSSE3 one; chooseConverter hands the
 * matched table to pickVariant.
 */
#include "display/converters.h"

#include <cstring>

#include "display/converters_reference.h"
#include "display/converters_simd128.h"

namespace {

// The pixels as they are: the C library's copy already moves whole cache lines with the
// widest registers there are.
void copyRow(const Pixel* source, std::uint8_t* destination, std::int32_t count)
{
    // A count of zero or less writes nothing, and the cast to size_t comes only after that check,
    // so a negative count never becomes a huge length.
    if (count > 0)
        std::memcpy(destination, source, std::size_t(count) * 4);
}

// rgb32 is a straight copy of the Pixel bytes, as reference::convertRgb32 also does, so its one
// entry is the copy.
constexpr ConverterKernel rgb32[] = {{CpuLevel::plain, copyRow}};
constexpr ConverterKernel bgr32[] = {
    {CpuLevel::plain, reference::convertBgr32},
#ifdef BRINKHOEF_SIMD128
    {CpuLevel::ssse3, simd128::convertBgr32},
#endif
};
constexpr ConverterKernel rgb24[] = {
    {CpuLevel::plain, reference::convertRgb24},
#ifdef BRINKHOEF_SIMD128
    {CpuLevel::ssse3, simd128::convertRgb24},
#endif
};
constexpr ConverterKernel bgr24[] = {
    {CpuLevel::plain, reference::convertBgr24},
#ifdef BRINKHOEF_SIMD128
    {CpuLevel::ssse3, simd128::convertBgr24},
#endif
};
constexpr ConverterKernel rgb565[] = {
    {CpuLevel::plain, reference::convertRgb565},
#ifdef BRINKHOEF_SIMD128
    {CpuLevel::ssse3, simd128::convertRgb565},
#endif
};
constexpr ConverterKernel bgr565[] = {
    {CpuLevel::plain, reference::convertBgr565},
#ifdef BRINKHOEF_SIMD128
    {CpuLevel::ssse3, simd128::convertBgr565},
#endif
};
constexpr ConverterKernel rgb555[] = {
    {CpuLevel::plain, reference::convertRgb555},
#ifdef BRINKHOEF_SIMD128
    {CpuLevel::ssse3, simd128::convertRgb555},
#endif
};
constexpr ConverterKernel bgr555[] = {
    {CpuLevel::plain, reference::convertBgr555},
#ifdef BRINKHOEF_SIMD128
    {CpuLevel::ssse3, simd128::convertBgr555},
#endif
};

constexpr ConverterKernel abgr32[] = {
    {CpuLevel::plain, reference::convertAbgr32},
#ifdef BRINKHOEF_SIMD128
    {CpuLevel::ssse3, simd128::convertAbgr32},
#endif
};

}  // namespace

// Masks describe the destination value read little-endian; rgb565, for example, puts red in bits
// 11 to 15 (0xF800), green in 5 to 10, blue in 0 to 4.
const PixelFormat pixelFormats[9] = {
    {"rgb32", 32, 0xFF0000, 0xFF00, 0xFF, 0, rgb32},  {"bgr32", 32, 0xFF, 0xFF00, 0xFF0000, 0, bgr32},
    {"rgb24", 24, 0xFF0000, 0xFF00, 0xFF, 0, rgb24},  {"bgr24", 24, 0xFF, 0xFF00, 0xFF0000, 0, bgr24},
    {"rgb565", 16, 0xF800, 0x7E0, 0x1F, 0, rgb565},   {"bgr565", 16, 0x1F, 0x7E0, 0xF800, 0, bgr565},
    {"rgb555", 16, 0x7C00, 0x3E0, 0x1F, 0, rgb555},   {"bgr555", 16, 0x1F, 0x3E0, 0x7C00, 0, bgr555},
    {"abgr32", 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, abgr32},
};

const PixelFormat* findPixelFormat(const char* name)
{
    for (const PixelFormat& f : pixelFormats)
        if (std::strcmp(f.name, name) == 0)
            return &f;
    return nullptr;
}

PixelConverter chooseConverter(int bits, std::uint32_t redMask, std::uint32_t greenMask,
                               std::uint32_t blueMask, std::uint32_t alphaMask)
{
    // Every mask must match, alpha included: a 32-bit display with masks 0xFF, 0xFF00, 0xFF0000
    // gets bgr32 only when alphaMask is 0, abgr32 only when it is 0xFF000000.
    for (const PixelFormat& f : pixelFormats)
        if (f.bits == bits && f.redMask == redMask && f.greenMask == greenMask && f.blueMask == blueMask &&
            f.alphaMask == alphaMask)
            return pickVariant(f.kernels).convert;
    return nullptr;
}
