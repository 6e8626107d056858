// Loads and stores are unaligned: rows start anywhere (a texture's pitch, a test's odd
// offset), and on aligned addresses unaligned access costs the same.
#include "display/converters_simd128.h"

#include "display/converters_reference.h"

#ifdef BRINKHOEF_SIMD128
#include <tmmintrin.h>

namespace simd128 {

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
BRINKHOEF_TARGET_SSSE3 std::int32_t convert24(const Pixel* s, std::uint8_t* d, std::int32_t count, __m128i gather)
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

// The 16-bit formats, in 16-bit lanes, one a pixel. A byte shuffle of each four pixels and two
// unpacks gather, for eight pixels, the bytes of two fields side by side in one vector, and
// the byte of the third as the high byte of the lanes of another. One multiply-add of the
// masked pair and one shift place those two fields; the third needs a mask or a shift:
//   565: (low, green) x (1, 64) >> 3 are bits 0-10, the top byte masked is 11-15 as it lies;
//   555: (green, top) x (2, 64) doubled are bits 5-14, the low byte >> 11 is 0-4.
// Either way one shift and the multiply-add are all that need the two ports that run them;
// 555's doubling is an add, which any vector port runs.
struct Pack16 {
    std::int8_t low, top;  // which byte of a pixel is the low field (bits 0-4), which the top one
    bool greenSix;         // 565 rather than 555
};
constexpr Pack16 rgb565{0, 2, true};
constexpr Pack16 bgr565{2, 0, true};
constexpr Pack16 rgb555{0, 2, false};
constexpr Pack16 bgr555{2, 0, false};

// Four pixels' pairs in the low eight bytes, (0, third) in the high eight.
template <Pack16 f>
BRINKHOEF_TARGET_SSSE3 __m128i gather16()
{
    const std::int8_t first = f.greenSix ? f.low : 1, second = f.greenSix ? 1 : f.top;
    const std::int8_t third = f.greenSix ? f.top : f.low;
    return _mm_setr_epi8(first, second, first + 4, second + 4, first + 8, second + 8, first + 12, second + 12, -1,
                         third, -1, third + 4, -1, third + 8, -1, third + 12);
}

template <Pack16 f>
BRINKHOEF_TARGET_SSSE3 void convert16Eight(const Pixel* s, std::uint8_t* d, __m128i gather)
{
    const __m128i a = _mm_shuffle_epi8(load4(s), gather), b = _mm_shuffle_epi8(load4(s + 4), gather);
    const __m128i pairs = _mm_unpacklo_epi64(a, b), third = _mm_unpackhi_epi64(a, b);
    if constexpr (f.greenSix) {
        const __m128i lowAndGreen = _mm_maddubs_epi16(_mm_and_si128(pairs, _mm_set1_epi16(short(0xFCF8))),
                                                      _mm_set1_epi16(0x4001));
        store16(d, _mm_or_si128(_mm_srli_epi16(lowAndGreen, 3), _mm_and_si128(third, _mm_set1_epi16(short(0xF800)))));
    } else {
        const __m128i greenAndTop = _mm_maddubs_epi16(_mm_and_si128(pairs, _mm_set1_epi16(short(0xF8F8))),
                                                      _mm_set1_epi16(0x4002));
        store16(d, _mm_or_si128(_mm_add_epi16(greenAndTop, greenAndTop), _mm_srli_epi16(third, 11)));
    }
}

template <Pack16 f, RestOfRow rest>
BRINKHOEF_TARGET_SSSE3 void convert16(const Pixel* s, std::uint8_t* d, std::int32_t count)
{
    const __m128i gather = gather16<f>();
    std::int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        convert16Eight<f>(s + i, d + 2 * i, gather);
        convert16Eight<f>(s + i + 8, d + 2 * i + 16, gather);
    }
    for (; i + 8 <= count; i += 8)
        convert16Eight<f>(s + i, d + 2 * i, gather);
    rest(s + i, d + 2 * i, count - i);
}

}  // namespace

BRINKHOEF_TARGET_SSSE3 void convertBgr32(const Pixel* s, std::uint8_t* d, std::int32_t count)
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
BRINKHOEF_TARGET_SSSE3 void convertAbgr32(const Pixel* s, std::uint8_t* d, std::int32_t count)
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

BRINKHOEF_TARGET_SSSE3 void convertRgb24(const Pixel* s, std::uint8_t* d, std::int32_t count)
{
    const std::int32_t done = convert24(s, d, count, shuffle128(gatherBgr));
    reference::convertRgb24(s + done, d + 3 * done, count - done);
}

BRINKHOEF_TARGET_SSSE3 void convertBgr24(const Pixel* s, std::uint8_t* d, std::int32_t count)
{
    const std::int32_t done = convert24(s, d, count, shuffle128(gatherRgb));
    reference::convertBgr24(s + done, d + 3 * done, count - done);
}

void convertRgb565(const Pixel* s, std::uint8_t* d, std::int32_t count)
{
    convert16<rgb565, reference::convertRgb565>(s, d, count);
}

void convertBgr565(const Pixel* s, std::uint8_t* d, std::int32_t count)
{
    convert16<bgr565, reference::convertBgr565>(s, d, count);
}

void convertRgb555(const Pixel* s, std::uint8_t* d, std::int32_t count)
{
    convert16<rgb555, reference::convertRgb555>(s, d, count);
}

void convertBgr555(const Pixel* s, std::uint8_t* d, std::int32_t count)
{
    convert16<bgr555, reference::convertBgr555>(s, d, count);
}

}  // namespace simd128

#endif
