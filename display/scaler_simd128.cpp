#include "display/scaler_simd128.h"

#ifdef BRINKHOEF_SIMD128
#include <emmintrin.h>

#include <cstring>

#include "display/scaler_reference.h"

namespace simd128 {

namespace {

// source[0] mixed with source[1]: both in one load, their bytes interleaved, each pair
// multiplied by its share and summed in one step.
inline Pixel mixNext(const Pixel* source, std::uint32_t weight)
{
    const __m128i pair = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source));
    const __m128i bytes =
        _mm_unpacklo_epi8(_mm_unpacklo_epi8(pair, _mm_srli_si128(pair, 4)), _mm_setzero_si128());
    const __m128i shares = _mm_set1_epi32(int((256 - weight) | weight << 16));
    const __m128i sum = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(bytes, shares), _mm_set1_epi32(128)), 8);
    const __m128i packed = _mm_packs_epi32(sum, sum);
    return Pixel(_mm_cvtsi128_si32(_mm_packus_epi16(packed, packed)));
}

}  // namespace

void repeatPixels(const Pixel* source, Pixel* destination, std::int32_t count, std::int32_t factor)
{
    if (factor == 1) {
        if (count > 0)
            std::memcpy(destination, source, std::size_t(count) * 4);
        return;
    }
    std::int32_t j = 0;
    if (factor == 2) {
        for (; j + 4 <= count; j += 4, destination += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + j));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination), _mm_unpacklo_epi32(v, v));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + 4), _mm_unpackhi_epi32(v, v));
        }
    } else if (factor == 3) {
        for (; j + 4 <= count; j += 4, destination += 12) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + j));  // a b c d
            __m128i* out = reinterpret_cast<__m128i*>(destination);
            _mm_storeu_si128(out, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 0, 0)));      // a a a b
            _mm_storeu_si128(out + 1, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1)));  // b b c c
            _mm_storeu_si128(out + 2, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 2)));  // c d d d
        }
    } else if (factor >= 4) {
        // Whole vectors of one pixel across its block; the last ends where the block does,
        // over part of the one before.
        for (; j < count; ++j, destination += factor) {
            const __m128i v = _mm_set1_epi32(int(source[j]));
            for (std::int32_t k = 0; k + 4 <= factor; k += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + k), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + factor - 4), v);
        }
    }
    reference::repeatPixels(source + j, destination, count - j, factor);
}

void spreadPixels(const Pixel* source, Pixel* destination, const std::uint16_t* runs, const std::uint8_t* weights,
                  std::int32_t count)
{
    for (std::int32_t j = 0; j < count; ++j) {
        // Four copies at once whatever the run; what lies past it the next pixels write over.
        const __m128i v = _mm_set1_epi32(int(source[j]));
        const int run = runs[j];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination), v);
        for (int k = 4; k < run; k += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + k), v);
        destination += run;
        if (weights[j])
            *destination++ = mixNext(source + j, weights[j]);
    }
}

void blendRows(const Pixel* top, const Pixel* bottom, Pixel* destination, std::int32_t weight, std::int32_t count)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i first = _mm_set1_epi16(short(256 - weight)), second = _mm_set1_epi16(short(weight));
    const __m128i half = _mm_set1_epi16(128);
    // Products and sums stay below 2^16: 255 * 256 + 128 at most.
    auto mixHalves = [&](__m128i a, __m128i b) {
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(a, first), _mm_mullo_epi16(b, second));
        return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
    };
    std::int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
        const __m128i low = mixHalves(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
        const __m128i high = mixHalves(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), _mm_packus_epi16(low, high));
    }
    reference::blendRows(top + i, bottom + i, destination + i, weight, count - i);
}

}  // namespace simd128
#endif
