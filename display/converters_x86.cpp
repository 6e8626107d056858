// Loads and stores are unaligned: rows start anywhere (a texture's pitch, a test's odd
// offset), and on aligned addresses unaligned access costs the same.
#include "display/converters_x86.h"

#include "display/converters_reference.h"

#ifdef BRINKHOEF_SSE_VARIANTS
#include <tmmintrin.h>

namespace x86 {

namespace {

using RestOfRow = void (*)(const Pixel*, std::uint8_t*, std::int32_t);

__m128i load4(const Pixel* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void store16(std::uint8_t* d, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v); }

// Byte shuffles within each 16 bytes: bgr32 swaps red and blue and zeroes the fourth byte;
// the 24-bit ones gather four pixels' colour bytes into the low 12 bytes (the top 4 become 0).
alignas(16) const std::int8_t swapRedBlue[16] = {2, 1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1};
alignas(16) const std::int8_t gatherBgr[16] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1};
alignas(16) const std::int8_t gatherRgb[16] = {2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1};

__m128i shuffle128(const std::int8_t* bytes)
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
}

// 16 pixels a step: four gathered 12-byte groups joined into three 16-byte stores.
BRINKHOEF_TARGET_SSSE3 std::int32_t convert24Ssse3(const Pixel* s, std::uint8_t* d, std::int32_t count,
                                                   __m128i gather)
{
    std::int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i a = _mm_shuffle_epi8(load4(s + i), gather);
        const __m128i b = _mm_shuffle_epi8(load4(s + i + 4), gather);
        const __m128i c = _mm_shuffle_epi8(load4(s + i + 8), gather);
        const __m128i e = _mm_shuffle_epi8(load4(s + i + 12), gather);
        std::uint8_t* out = d + 3 * i;
        store16(out, _mm_or_si128(a, _mm_slli_si128(b, 12)));
        store16(out + 16, _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
        store16(out + 32, _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(e, 4)));
    }
    return i;
}

// The 16-bit formats in 32-bit lanes. Red's and blue's top five bits are kept in the two 16-bit
// halves of each lane (p & 0x00F800F8) and one multiply-add moves both to their places at
// once; green is masked in where it already lies, and one shift brings the value down.
//   565: blue x 4 lands in bits 5-9, red x 0x2000 in bits 16-20, green (p & 0xFC00) in 10-15,
//        and >> 5 gives the value; the blue-high formats swap the two weights.
//   555: the weights 8 and 0x2000 with green p & 0xF800, and >> 6.
struct Pack16 {
    int weights;  // the multiplier of the low half (blue) in the low 16 bits, of red in the high
    int greenMask;
    int shift;
};
constexpr Pack16 rgb565{0x20000004, 0xFC00, 5};
constexpr Pack16 bgr565{0x00042000, 0xFC00, 5};
constexpr Pack16 rgb555{0x20000008, 0xF800, 6};
constexpr Pack16 bgr555{0x00082000, 0xF800, 6};

template <Pack16 f>
__m128i lanes16(__m128i p)
{
    const __m128i redBlue = _mm_madd_epi16(_mm_and_si128(p, _mm_set1_epi32(0x00F800F8)), _mm_set1_epi32(f.weights));
    const __m128i v = _mm_or_si128(redBlue, _mm_and_si128(p, _mm_set1_epi32(f.greenMask)));
    // SSE2 narrows 32 to 16 bits only with signed saturation. 555 values stay below 0x8000;
    // a 565 value goes up to the lane's top half and comes down arithmetically, so one of
    // 0x8000 or more passes unchanged.
    if constexpr (f.shift == 6)
        return _mm_srli_epi32(v, 6);
    else
        return _mm_srai_epi32(_mm_slli_epi32(v, 16 - f.shift), 16);
}

template <Pack16 f, RestOfRow rest>
void convert16Sse2(const Pixel* s, std::uint8_t* d, std::int32_t count)
{
    std::int32_t i = 0;
    for (; i + 8 <= count; i += 8)
        store16(d + 2 * i, _mm_packs_epi32(lanes16<f>(load4(s + i)), lanes16<f>(load4(s + i + 4))));
    rest(s + i, d + 2 * i, count - i);
}

}  // namespace

BRINKHOEF_TARGET_SSSE3 void convertBgr32Ssse3(const Pixel* s, std::uint8_t* d, std::int32_t count)
{
    const __m128i swap = shuffle128(swapRedBlue);
    std::int32_t i = 0;
    for (; i + 4 <= count; i += 4)
        store16(d + 4 * i, _mm_shuffle_epi8(load4(s + i), swap));
    reference::convertBgr32(s + i, d + 4 * i, count - i);
}

namespace {

BRINKHOEF_TARGET_SSSE3 void convertAbgr32Four(const Pixel* s, std::uint8_t* d, __m128i swap, __m128i opaque)
{
    store16(d, _mm_or_si128(_mm_shuffle_epi8(load4(s), swap), opaque));
}

}  // namespace

// The same shuffle, with the fourth byte set instead of cleared. Sixteen pixels a step: in
// WebAssembly, where this is the canvas's converter, four pixels a step ran at 1.3-1.5x a
// memcpy of the frame and sixteen at 1.1-1.2x (natively both match memcpy).
BRINKHOEF_TARGET_SSSE3 void convertAbgr32Ssse3(const Pixel* s, std::uint8_t* d, std::int32_t count)
{
    const __m128i swap = shuffle128(swapRedBlue);
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    std::int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        convertAbgr32Four(s + i, d + 4 * i, swap, opaque);
        convertAbgr32Four(s + i + 4, d + 4 * i + 16, swap, opaque);
        convertAbgr32Four(s + i + 8, d + 4 * i + 32, swap, opaque);
        convertAbgr32Four(s + i + 12, d + 4 * i + 48, swap, opaque);
    }
    for (; i + 4 <= count; i += 4)
        convertAbgr32Four(s + i, d + 4 * i, swap, opaque);
    reference::convertAbgr32(s + i, d + 4 * i, count - i);
}

BRINKHOEF_TARGET_SSSE3 void convertRgb24Ssse3(const Pixel* s, std::uint8_t* d, std::int32_t count)
{
    const std::int32_t done = convert24Ssse3(s, d, count, shuffle128(gatherBgr));
    reference::convertRgb24(s + done, d + 3 * done, count - done);
}

BRINKHOEF_TARGET_SSSE3 void convertBgr24Ssse3(const Pixel* s, std::uint8_t* d, std::int32_t count)
{
    const std::int32_t done = convert24Ssse3(s, d, count, shuffle128(gatherRgb));
    reference::convertBgr24(s + done, d + 3 * done, count - done);
}

void convertRgb565Sse2(const Pixel* s, std::uint8_t* d, std::int32_t count)
{
    convert16Sse2<rgb565, reference::convertRgb565>(s, d, count);
}

void convertBgr565Sse2(const Pixel* s, std::uint8_t* d, std::int32_t count)
{
    convert16Sse2<bgr565, reference::convertBgr565>(s, d, count);
}

void convertRgb555Sse2(const Pixel* s, std::uint8_t* d, std::int32_t count)
{
    convert16Sse2<rgb555, reference::convertRgb555>(s, d, count);
}

void convertBgr555Sse2(const Pixel* s, std::uint8_t* d, std::int32_t count)
{
    convert16Sse2<bgr555, reference::convertBgr555>(s, d, count);
}

}  // namespace x86

#endif
